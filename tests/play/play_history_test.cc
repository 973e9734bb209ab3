// The history's writing side: a line appended whole or not at all, to a plain
// file of one name only, and the trim that drops the days past keep_days by
// an atomic replace and is otherwise one small read.
#include "play/play_history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/fault_seam.h"
#include "files/run_error.h"
#include "play/history_line.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::RunErrorOf;
using testing::WriteFileBytes;

constexpr const char* kHistory = "qtplays.jsonl";

// The tests of the append take the default of 400 days, or a value that plays no part in them; the
// trim's tests pass their own, as the cutoff hangs on it.
HistorySettings History(int keep_days = 400) { return {kHistory, keep_days, 0}; }

// An entry of `date` ("YYYY-MM-DD") as a play writes it.
std::string Line(const std::string& date) {
  // Everything but the date is fixed, so two lines of one date are the same bytes and a test can
  // rebuild the file it expects and compare it whole. The line end is part of the result.
  return HistoryLine(
      {date + "T12:00:00+01:00", std::nullopt, 1, "DOOR", "CALLER", std::nullopt, true});
}

// The dates keep the order given, unsorted, so a history can hold an old day after a recent one.
std::string Lines(const std::vector<std::string>& dates) {
  std::string lines;
  for (const std::string& date : dates) lines += Line(date);
  return lines;
}

// Tells a replace from a write in place: a file renamed over the name brings another inode. A
// failed stat is noted and gives 0, since an ASSERT cannot be used in a function that returns a
// value.
ino_t InodeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  return info.st_ino;
}

// Names in the folder that a failed replace may have left (lock files aside).
std::vector<std::string> Leftovers() {
  std::vector<std::string> left;
  for (const std::string& name : testing::Listing()) {
    if (name != kHistory) left.push_back(name);
  }
  return left;
}

TEST(PlayHistoryTest, LinesGoToTheEndWholeAndATornEndIsClosedFirst) {
  testing::ScopedTempDir dir;
  AppendHistoryLine(History(), Line("2026-12-01"));
  AppendHistoryLine(History(), Line("2026-12-02"));
  EXPECT_EQ(ReadFileBytes(kHistory), Lines({"2026-12-01", "2026-12-02"}));
  // What a crash may leave: the next line is not glued to it.
  const std::string torn = Line("2026-12-01") + "{\"time\":\"2026-12-0";
  WriteFileBytes(kHistory, torn);
  AppendHistoryLine(History(), Line("2026-12-03"));
  // The torn bytes are neither removed nor mended. A line end after them makes them a line of
  // their own, so the new entry starts at the beginning of a line and can be read.
  EXPECT_EQ(ReadFileBytes(kHistory), torn + "\n" + Line("2026-12-03"));
}

TEST(PlayHistoryTest, ANewHistoryTakesTheUmaskAndRootGivesItToTheBoard) {
  for (const auto& [mask, mode] : testing::kUmaskModes) {
    testing::ScopedTempDir dir;
    const mode_t previous = umask(mask);
    AppendHistoryLine(History(), Line("2026-12-01"));
    // Put back before the first ASSERT, which would leave the test early: the umask belongs to the
    // whole process, and later tests would create their files under it.
    umask(previous);
    struct stat info {};
    ASSERT_EQ(stat(kHistory, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode);
  }
  if (geteuid() != 0) GTEST_SKIP() << "only root makes a file for another account";
  testing::ScopedTempDir dir;
  std::filesystem::create_directory("board");
  // The new file is to follow its folder's owner and group. Made by root and left so, it would
  // belong to uid 0, which the checks below would catch.
  ASSERT_EQ(chown("board", testing::kNode, testing::kBoardGroup), 0);
  AppendHistoryLine({"board/qtplays.jsonl", 400, 0}, Line("2026-12-01"));
  struct stat info {};
  ASSERT_EQ(stat("board/qtplays.jsonl", &info), 0);
  EXPECT_EQ(info.st_uid, testing::kNode);
  EXPECT_EQ(info.st_gid, testing::kBoardGroup);
}

// Each row puts something else under the history's name, and the append must refuse it with the
// given error. A symbolic link is not refused as such: its row fails only because the target's
// folder is missing.
TEST(PlayHistoryTest, OnlyAPlainFileOfOneNameIsAppendedTo) {
  struct Row {
    const char* what;
    void (*make)();
    int error;
  };
  const Row rows[] = {
      {"a folder", [] { std::filesystem::create_directory(kHistory); }, kAccessDenied},
      {"a FIFO, which must not hold the run", [] { ASSERT_EQ(mkfifo(kHistory, 0600), 0); },
       kAccessDenied},
      {"a hard link, whose other name would change too",
       [] {
         WriteFileBytes("other", "");
         std::filesystem::create_hard_link("other", kHistory);
       },
       kAccessDenied},
      {"a link to a missing folder", [] { std::filesystem::create_symlink("gone/x", kHistory); },
       kPathNotFound},
  };
  for (const Row& row : rows) {
    testing::ScopedTempDir dir;
    row.make();
    EXPECT_EQ(RunErrorOf([] { AppendHistoryLine(History(), Line("2026-12-01")); }), row.error)
        << row.what;
    // Only the hard link's row makes this file. Still empty, it shows that nothing was written
    // through the shared inode before the refusal.
    if (testing::FileExists("other")) {
      EXPECT_EQ(ReadFileBytes("other"), "") << row.what;
    }
  }
}

TEST(PlayHistoryTest, AFailedCallLeavesTheHistoryAsItWasOrWithTheLineWhole) {
  const std::string old = Lines({"2026-12-01"});
  const std::string line = Line("2026-12-02");
  long points = 0;
  // Fails the first counted call, then the second, and so on, each time on a fresh history, until
  // a run ends with fewer than n calls. With four such calls, n = 1 to 4 are checked and n = 5
  // ends the loop.
  for (long n = 1;; ++n) {
    testing::ScopedTempDir dir;
    WriteFileBytes(kHistory, old);
    ArmFault(n, ENOSPC);
    const int error = RunErrorOf([&] { AppendHistoryLine(History(), line); });
    const bool hit = Faults().calls >= n;
    // Disarmed before the file is read back, so that no fault is left armed for the checks.
    ArmFault(0);
    if (!hit) break;
    ++points;
    const std::string now = ReadFileBytes(kHistory);
    // An error may go with either state, as a call can fail after the line is written. Part of a
    // line, or a missing line with no error, is what must not happen.
    EXPECT_TRUE(now == old || now == old + line) << "call " << n << ": " << now;
    // The line is left out only by a failure the run reports.
    if (now == old) {
      EXPECT_NE(error, 0) << "call " << n;
    }
  }
  // Without this the test would pass having checked nothing, should the append no longer go
  // through the fault seam.
  EXPECT_GE(points, 3);
}

TEST(PlayHistoryTest, TheTrimDropsTheDaysPastKeepDaysAndNothingElse) {
  const std::string junk = "not an entry\n";
  struct Row {
    const char* what;
    std::string history;
    std::string today;
    int keep_days;
    std::string trimmed;  // what is left; the same bytes: not replaced at all
  };
  // The cutoff is today less keep_days, and that day itself stays: 2026-12-25 less 10 is
  // 2026-12-15, so 12-14 goes. The cut falls at the first entry on or after the cutoff, and only
  // if an old entry stands before it; then the lines between go too, entries or not. What follows
  // the cut is kept whatever its date. With no recent entry, old ones leave an empty file.
  const Row rows[] = {
      {"nothing old", Lines({"2026-12-15", "2026-12-25"}), "2026-12-25", 10,
       Lines({"2026-12-15", "2026-12-25"})},
      {"the days before today - keep_days", Lines({"2026-11-01", "2026-12-14", "2026-12-15"}),
       "2026-12-25", 10, Lines({"2026-12-15"})},
      {"a later old line stays after the first kept one",
       Lines({"2026-01-01", "2026-12-20", "2026-02-02"}), "2026-12-25", 10,
       Lines({"2026-12-20", "2026-02-02"})},
      {"no entry before an old one goes with it", junk + Lines({"2026-11-01", "2026-12-20"}),
       "2026-12-25", 10, Lines({"2026-12-20"})},
      {"no entry before a recent one stays", junk + Lines({"2026-12-20"}), "2026-12-25", 10,
       junk + Lines({"2026-12-20"})},
      {"no entry at all", junk + "{}\n", "2026-12-25", 10, junk + "{}\n"},
      {"every line old", Lines({"2026-01-01", "2026-01-02"}), "2026-12-25", 10, ""},
      {"over a leap day", Lines({"2028-02-28", "2028-02-29"}), "2028-03-01", 1,
       Lines({"2028-02-29"})},
      {"over a new year", Lines({"2026-12-30", "2026-12-31"}), "2027-01-05", 5,
       Lines({"2026-12-31"})},
      {"a last line without its line end",
       Lines({"2026-01-01"}) + Line("2026-12-25").substr(0, Line("2026-12-25").size() - 1),
       "2026-12-25", 10, Line("2026-12-25").substr(0, Line("2026-12-25").size() - 1)},
      {"a line longer than the readers keep is no entry",
       Lines({"2026-01-01"}) + Line("2026-12-20").substr(0, Line("2026-12-20").size() - 1) +
           std::string(20'000, ' ') + "\n" + Lines({"2026-12-21"}),
       "2026-12-25", 10, Lines({"2026-12-21"})},
      {"a long line over the read's blocks",
       Lines({"2026-01-01"}) + std::string(10'000, 'x') + "\n" + Lines({"2026-12-20"}),
       "2026-12-25", 10, Lines({"2026-12-20"})},
      {"many blocks of old lines",
       testing::Repeat(Line("2026-01-01"), 2'000) + Lines({"2026-12-20", "2026-12-21"}),
       "2026-12-25", 10, Lines({"2026-12-20", "2026-12-21"})},
  };
  for (const Row& row : rows) {
    testing::ScopedTempDir dir;
    WriteFileBytes(kHistory, row.history);
    // Set outright, since the umask may have taken bits away when the file was made. A replacement
    // is a new file, so the mode has to be carried over to it.
    ASSERT_EQ(chmod(kHistory, 0660), 0);
    const ino_t before = InodeOf(kHistory);
    TrimHistoryIfDue(History(row.keep_days), row.today);
    EXPECT_EQ(ReadFileBytes(kHistory), row.trimmed) << row.what;
    // Untouched unless a trim is due: a day's later plays replace nothing.
    EXPECT_EQ(InodeOf(kHistory) == before, row.trimmed == row.history) << row.what;
    struct stat info {};
    ASSERT_EQ(stat(kHistory, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0660u) << row.what;
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(Leftovers().empty()) << row.what << ": " << Leftovers().front();
  }
}

TEST(PlayHistoryTest, AFailedTrimLeavesTheHistoryWholeAndNoTemporaryFile) {
  const std::string old = Lines({"2026-11-01", "2026-12-20"});
  const std::string trimmed = Lines({"2026-12-20"});
  long points = 0;
  for (long n = 1;; ++n) {
    testing::ScopedTempDir dir;
    WriteFileBytes(kHistory, old);
    ArmFault(n);
    // The error is not looked at: what counts here is the state left on disk, whichever call
    // failed.
    RunErrorOf([] { TrimHistoryIfDue(History(10), "2026-12-25"); });
    const bool hit = Faults().calls >= n;
    ArmFault(0);
    if (!hit) break;
    ++points;
    const std::string now = ReadFileBytes(kHistory);
    // The trimmed text is as good as the old one, for a call may fail after the replace is done.
    // Anything between the two would mean the history was rewritten in place.
    EXPECT_TRUE(now == old || now == trimmed) << "call " << n << ": " << now;
    EXPECT_TRUE(Leftovers().empty()) << "call " << n << ": " << Leftovers().front();
  }
  EXPECT_GE(points, 5);
}

TEST(PlayHistoryTest, ALinkToTheHistoryStaysAndItsTargetIsTrimmed) {
  testing::ScopedTempDir dir;
  std::filesystem::create_directory("data");
  WriteFileBytes("data/plays.jsonl", Lines({"2026-11-01", "2026-12-20"}));
  std::filesystem::create_symlink("data/plays.jsonl", kHistory);
  AppendHistoryLine(History(10), Line("2026-12-25"));
  TrimHistoryIfDue(History(10), "2026-12-25");
  // A rename onto the link's own name would put a plain file there and leave the target untrimmed,
  // so the replace has to happen at the target's path.
  EXPECT_TRUE(std::filesystem::is_symlink(kHistory));
  EXPECT_EQ(ReadFileBytes("data/plays.jsonl"), Lines({"2026-12-20", "2026-12-25"}));
}

}  // namespace
}  // namespace doortally
