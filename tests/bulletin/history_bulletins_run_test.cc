// Further bulletins from the play history, through the real binary: /B on a
// board whose history holds plays of today, an uncounted run and plays
// before the period, read under the list's lock.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "play/history_line.h"
#include "shell/banner.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::DoorListWithNames;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::WriteFileBytes;

// The local date `days_back` days before today, "YYYY-MM-DD".
std::string LocalDay(int days_back) {
  const std::time_t then = std::time(nullptr) - static_cast<std::time_t>(days_back) * 86400;
  std::tm local{};
  localtime_r(&then, &local);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

std::string Line(const std::string& day, const std::string& clock, std::optional<int> node,
                 int door, const std::string& caller, std::optional<long long> seconds,
                 bool counted = true) {
  return HistoryLine(
      {day + "T" + clock + ":00+00:00", node, door, "DOOR", caller, seconds, counted});
}

std::string Padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

TEST(HistoryBulletinsRunTest, BulletinsShowThePeriodTheLatestPlaysAndTheCallers) {
  testing::ScopedTempDir dir;
  testing::MakeBoard({DoorListWithNames({"KEEP", "DARK FOREST"})});
  WriteFileBytes("top.ans", "RRR 000 AAAAAAAAAAAAAAAAAAAAAAAAA NNNNNN HHHHHH\r\n");
  WriteFileBytes("last.ans", "RRR ZZZZZ OOO 000 PPPPPPPPPPPPPPPPPPPPPP\r\n");
  WriteFileBytes("callers.ans", "RRR 000 PPPPPPPPPPPPPPPPPPPPPP NNNNNN\r\n");
  WriteFileBytes(
      "doortally.ini",
      "[history]\nfile = qtplays.jsonl\n"
      "[bulletin top]\ntemplate = top.ans\noutput = top.out\norder = plays\ndays = 30\n"
      "[bulletin last]\ntemplate = last.ans\noutput = last.out\nshows = plays\nrows = 2\n"
      "[bulletin callers]\ntemplate = callers.ans\noutput = callers.out\n"
      "shows = callers\norder = plays\n");
  chmod("doortally.ini", 0644);
  const std::string today = LocalDay(0);
  const std::string old = LocalDay(60);
  WriteFileBytes("qtplays.jsonl", Line(old, "08:00", 1, 1, "ZAPHOD", 60) +
                                      Line(old, "08:10", 1, 1, "ZAPHOD", 60) +
                                      Line(old, "08:20", 1, 1, "ZAPHOD", 60) +
                                      Line(today, "09:00", std::nullopt, 1, "LUNA", 5, false) +
                                      Line(today, "10:00", 2, 2, "NIGHT OWL", 3600) +
                                      Line(today, "11:00", 3, 2, "LUNA", 1800));
  const testing::RunResult run = RunDoorTallyBinary({"/B", "doors.ans"});
  ASSERT_EQ(run.status, 0) << run.output << run.error_output;
  const std::string closing = "\r\n   " + std::string(kStartupBanner) + "\r\n";
  // The last 30 days: two plays of door 2, 1.5 hours; door 1's are older or
  // not counted.
  EXPECT_EQ(ReadFileBytes("top.out"), "  1  2  " + Padded("DARK FOREST", 25) +
                                          "      2    1.5\r\n" + "  2  1  " + Padded("KEEP", 25) +
                                          "      0    0.0\r\n" + closing);
  EXPECT_EQ(ReadFileBytes("last.out"), "  1 11:00   3  2  " + Padded("LUNA", 22) + "\r\n" +
                                           "  2 10:00   2  2  " + Padded("NIGHT OWL", 22) + "\r\n" +
                                           closing);
  // All time, ties by name; each with the door they played most.
  EXPECT_EQ(ReadFileBytes("callers.out"),
            "  1  1  " + Padded("ZAPHOD", 22) + "      3\r\n" + "  2  2  " + Padded("LUNA", 22) +
                "      1\r\n" + "  3  2  " + Padded("NIGHT OWL", 22) + "      1\r\n" + closing);
}

}  // namespace
}  // namespace doortally
