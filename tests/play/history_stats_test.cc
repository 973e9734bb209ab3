#include "play/history_stats.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "play/history_line.h"
#include "play/history_scan.h"
#include "play/history_summary.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::FileExists;
using testing::ReadFileBytes;
using testing::ScopedTempDir;
using testing::WriteFileBytes;

constexpr char kHistory[] = "qtplays.jsonl";
constexpr char kSummary[] = "qtplays.jsonl.sum";

HistorySettings History() {
  HistorySettings settings;
  settings.path = kHistory;
  return settings;
}

std::string Play(const std::string& time, int door, const std::string& caller,
                 std::optional<long long> seconds = std::nullopt, bool counted = true) {
  return HistoryLine({time, 1, door, "Door " + std::to_string(door), caller, seconds, counted});
}

// Door -> plays in one period.
std::map<int, long long> PlaysByDoor(const PeriodStats& period) {
  std::map<int, long long> plays;
  for (const auto& [door, stats] : period.doors) plays[door] = stats.totals.plays;
  return plays;
}

// Replaces the history under its name, as a trim does: another file.
void ReplaceHistory(const std::string& bytes) {
  WriteFileBytes("replacement", bytes);
  ASSERT_EQ(std::rename("replacement", kHistory), 0);
}

TEST(HistoryStatsTest, PeriodsTakeInTheirFirstAndLastLocalDay) {
  struct Case {
    LocalDate today;
    int days;
    std::string first_day;  // the period's first day
    std::string day_before;
  };
  const Case cases[] = {
      {"2026-03-01", 30, "2026-01-31", "2026-01-30"},  // February of 28 days
      {"2024-03-01", 30, "2024-02-01", "2024-01-31"},  // and of 29
      {"2027-01-05", 7, "2026-12-30", "2026-12-29"},   // across a year
      {"2026-06-15", 1, "2026-06-15", "2026-06-14"},   // today alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.today + " " + std::to_string(c.days));
    ScopedTempDir dir;
    // The date is the time's own, local: an offset moves no play to another day.
    WriteFileBytes(kHistory, Play(c.day_before + "T23:59:59-12:00", 1, "A") +
                                 Play(c.first_day + "T00:00:00+14:00", 2, "A") +
                                 Play(c.today + "T23:59:59-12:00", 3, "A") +
                                 Play("2099-01-01T00:00:00+00:00", 4, "A"));  // not yet
    const std::vector<PeriodStats> stats =
        ReadPeriodStats(History(), {c.days}, c.today, CallerTotals::kCounted);
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].days, c.days);
    EXPECT_EQ(PlaysByDoor(stats[0]), (std::map<int, long long>{{2, 1}, {3, 1}}));
  }
}

TEST(HistoryStatsTest, SeveralLengthsInOneReadCountPlaysSecondsAndCallers) {
  ScopedTempDir dir;
  WriteFileBytes(kHistory, Play("2026-11-01T10:00:00+01:00", 7, "OLD TIMER", 100) +
                               Play("2026-12-20T10:00:00+01:00", 7, "J\xC3\x9CRGEN", 60) +
                               "not a play at all\n" +
                               Play("2026-12-24T10:00:00+01:00", 7, "ANNA") +
                               Play("2026-12-25T09:00:00+01:00", 7, "ANNA", 20, false) +
                               Play("2026-12-25T10:00:00+01:00", 7, "J\xC3\x9CRGEN", 5) +
                               Play("2026-12-25T11:00:00+01:00", 9, "ANNA", 40));
  const std::vector<PeriodStats> stats =
      ReadPeriodStats(History(), {7, 0, 1, 30, 7}, "2026-12-25", CallerTotals::kCounted);
  ASSERT_EQ(stats.size(), 5u);
  const std::vector<int> lengths = {7, 0, 1, 30, 7};
  for (std::size_t index = 0; index < lengths.size(); ++index) {
    EXPECT_EQ(stats[index].days, lengths[index]);
  }
  EXPECT_EQ(PlaysByDoor(stats[0]), (std::map<int, long long>{{7, 3}, {9, 1}}));
  EXPECT_EQ(PlaysByDoor(stats[1]), (std::map<int, long long>{{7, 4}, {9, 1}}));
  EXPECT_EQ(PlaysByDoor(stats[2]), (std::map<int, long long>{{7, 1}, {9, 1}}));
  EXPECT_EQ(PlaysByDoor(stats[3]), PlaysByDoor(stats[0]));
  EXPECT_EQ(PlaysByDoor(stats[4]), PlaysByDoor(stats[0]));

  const DoorPeriod& week = stats[0].doors.at(7);
  EXPECT_EQ(week.totals.seconds, 65) << "the run not counted adds no seconds";
  EXPECT_EQ(week.last_time, "2026-12-25T10:00:00+01:00");
  ASSERT_EQ(week.by_caller.size(), 2u);
  EXPECT_EQ(week.by_caller.at("J\xC3\x9CRGEN").plays, 2);
  EXPECT_EQ(week.by_caller.at("J\xC3\x9CRGEN").seconds, 65);
  EXPECT_EQ(week.by_caller.at("ANNA").plays, 1);
  EXPECT_EQ(week.by_caller.at("ANNA").seconds, 0);
  EXPECT_EQ(stats[1].doors.at(7).totals.seconds, 165);
  // A period longer than the calendar reaches back to year 0.
  EXPECT_EQ(
      PlaysByDoor(ReadPeriodStats(History(), {INT_MAX}, "2026-12-25", CallerTotals::kCounted)[0]),
      PlaysByDoor(stats[1]));
  EXPECT_EQ(stats[1].doors.at(7).by_caller.at("OLD TIMER").plays, 1);
}

TEST(HistoryStatsTest, NoHistoryReadsAsNothing) {
  ScopedTempDir dir;
  for (const HistorySettings& settings : {HistorySettings{}, History()}) {
    const std::vector<PeriodStats> stats =
        ReadPeriodStats(settings, {30, 0}, "2026-12-25", CallerTotals::kCounted);
    ASSERT_EQ(stats.size(), 2u);
    EXPECT_TRUE(stats[0].doors.empty());
    EXPECT_TRUE(stats[1].doors.empty());
    EXPECT_TRUE(ReadRecentPlays(settings, 5).empty());
  }
  EXPECT_FALSE(FileExists(kSummary));
}

// Many lines, so that lines cross the read blocks, some of them damaged, and
// the sums checked against a plain count.
TEST(HistoryStatsTest, LinesAcrossReadBlocksAreAllCounted) {
  ScopedTempDir dir;
  std::string history;
  std::map<int, long long> expected;
  long long seconds = 0;
  for (int index = 0; index < 3000; ++index) {
    const int door = 1 + index % 37;
    history += Play("2026-12-" + std::string(index % 2 ? "24" : "25") + "T10:00:00+01:00", door,
                    "CALLER " + std::to_string(index % 11), index);
    ++expected[door];
    seconds += index;
    if (index % 500 == 0) history += "{\"time\":\"torn\n";
  }
  WriteFileBytes(kHistory, history);
  const std::vector<PeriodStats> stats =
      ReadPeriodStats(History(), {0}, "2026-12-25", CallerTotals::kCounted);
  EXPECT_EQ(PlaysByDoor(stats[0]), expected);
  long long read_seconds = 0;
  for (const auto& [door, period] : stats[0].doors) read_seconds += period.totals.seconds;
  EXPECT_EQ(read_seconds, seconds);

  const std::vector<HistoryEntry> recent = ReadRecentPlays(History(), 5000);
  ASSERT_EQ(recent.size(), 3000u);
  for (std::size_t index = 0; index < recent.size(); ++index) {
    ASSERT_EQ(recent[index].seconds, 2999 - static_cast<long long>(index));
  }
}

TEST(HistoryStatsTest, RecentPlaysAreTheLatestCountedOnesNewestFirst) {
  ScopedTempDir dir;
  // Over-long lines within one read block and across blocks.
  const std::string valid_but_huge =
      Play("2026-12-25T10:00:00+01:00", 5, std::string(kLongestHistoryLine, 'X')) +
      Play("2026-12-25T10:00:00+01:00", 7, std::string(100 * 1024, 'Y'));
  // The last line has lost its line end, not its text: it is a play still.
  const std::string last = Play("2026-12-25T10:00:00+01:00", 6, "LAST");
  WriteFileBytes(kHistory, Play("2026-12-24T10:00:00+01:00", 1, "FIRST") +
                               Play("2026-12-24T11:00:00+01:00", 2, "SECOND") +
                               "{\"time\":\"2026-12-24T12:00:00+01:00\",\"door\":3,\"na\n" +
                               valid_but_huge +
                               Play("2026-12-25T09:00:00+01:00", 4, "SHORT", 3, false) + "\r\n" +
                               last.substr(0, last.size() - 1));
  const std::vector<HistoryEntry> recent = ReadRecentPlays(History(), 3);
  ASSERT_EQ(recent.size(), 3u);
  EXPECT_EQ(recent[0].caller, "LAST");
  EXPECT_EQ(recent[1].caller, "SECOND") << "damaged, over-long and uncounted lines passed over";
  EXPECT_EQ(recent[2].caller, "FIRST");
  EXPECT_EQ(ReadRecentPlays(History(), 1).size(), 1u);
  EXPECT_EQ(ReadRecentPlays(History(), 10).size(), 3u);
  EXPECT_TRUE(ReadRecentPlays(History(), 0).empty());
  // The forward scan passes over the same lines.
  EXPECT_EQ(PlaysByDoor(ReadPeriodStats(History(), {0}, "2026-12-25", CallerTotals::kCounted)[0]),
            (std::map<int, long long>{{1, 1}, {2, 1}, {6, 1}}));
}

// A history of plays on the days before `today` and on it, longer than the
// summary's check of the bytes before its offset.
std::string DaysOfPlays() {
  std::string history;
  for (int day = 1; day <= 25; ++day) {
    char time[32];
    std::snprintf(time, sizeof time, "2026-12-%02dT12:00:00+01:00", day);
    history += Play(time, 1 + day % 3, "CALLER " + std::to_string(day % 4), day);
  }
  return history;
}

// The plays by door of the 30 days to 2026-12-25, as a read gives them.
std::map<int, long long> MonthByDoor() {
  return PlaysByDoor(ReadPeriodStats(History(), {30}, "2026-12-25", CallerTotals::kCounted)[0]);
}

std::optional<HistorySummary> SummaryOnDisk() { return DecodeSummary(ReadFileBytes(kSummary)); }

ino_t InodeOf(const char* path) {
  struct stat info {};
  EXPECT_EQ(stat(path, &info), 0);
  return info.st_ino;
}

TEST(HistoryStatsTest, TheSummaryCoversTheLinesBeforeItsOffset) {
  ScopedTempDir dir;
  WriteFileBytes(kHistory, DaysOfPlays());
  const std::map<int, long long> month = MonthByDoor();
  std::optional<HistorySummary> summary = SummaryOnDisk();
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->day, "2026-12-25");
  EXPECT_EQ(summary->offset, ReadFileBytes(kHistory).size());

  // A line it covers, changed in place, is not read again: the read is the
  // summary and the lines after it.
  std::string changed = ReadFileBytes(kHistory);
  changed.replace(changed.find("\"door\":2"), 8, "\"door\":9");
  WriteFileBytes(kHistory, changed);
  EXPECT_EQ(MonthByDoor(), month);
  const ino_t made = InodeOf(kSummary);

  WriteFileBytes(kHistory, changed + Play("2026-12-25T20:00:00+01:00", 1, "LATE"));
  std::map<int, long long> later = month;
  ++later[1];
  EXPECT_EQ(MonthByDoor(), later);
  EXPECT_EQ(InodeOf(kSummary), made) << "a few lines after it are no reason to remake it";

  // The same bytes in another file, as a trim leaves them: read anew.
  ReplaceHistory(changed + Play("2026-12-25T20:00:00+01:00", 1, "LATE"));
  std::map<int, long long> replaced = later;
  --replaced[2];
  ++replaced[9];
  EXPECT_EQ(MonthByDoor(), replaced);
}

TEST(HistoryStatsTest, AStaleSummaryIsMadeAnew) {
  const std::string history = DaysOfPlays();
  struct Case {
    const char* what;
    LocalDate second_day;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"another day", "2026-12-26", [] {}},
      {"a history cut short in place", "2026-12-25",
       [&] { WriteFileBytes(kHistory, history.substr(0, history.size() / 2)); }},
      {"its last line changed in place", "2026-12-25",
       [&] {
         std::string changed = history;
         changed.replace(changed.rfind("\"door\":2"), 8, "\"door\":8");
         WriteFileBytes(kHistory, changed);
       }},
      {"a length it lacks", "2026-12-25", [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    WriteFileBytes(kHistory, history);
    ReadPeriodStats(History(), {10, 0}, "2026-12-25", CallerTotals::kCounted);
    ASSERT_TRUE(SummaryOnDisk());
    c.change();
    const std::vector<int> lengths = std::string(c.what) == "a length it lacks"
                                         ? std::vector<int>{3, 10}
                                         : std::vector<int>{10, 0};
    const std::vector<PeriodStats> read =
        ReadPeriodStats(History(), lengths, c.second_day, CallerTotals::kCounted);
    // What a reader with no summary at all finds.
    ASSERT_EQ(unlink(kSummary), 0);
    const std::vector<PeriodStats> fresh =
        ReadPeriodStats(History(), lengths, c.second_day, CallerTotals::kCounted);
    ASSERT_EQ(read.size(), fresh.size());
    for (std::size_t index = 0; index < read.size(); ++index) {
      EXPECT_EQ(PlaysByDoor(read[index]), PlaysByDoor(fresh[index])) << lengths[index];
    }
    EXPECT_EQ(SummaryOnDisk()->day, c.second_day);
  }
  // The lengths of an earlier summary are kept beside the new ones, so that
  // outputs asking for different ones do not remake it in turn.
  ScopedTempDir dir;
  WriteFileBytes(kHistory, history);
  ReadPeriodStats(History(), {10}, "2026-12-25", CallerTotals::kCounted);
  ReadPeriodStats(History(), {3}, "2026-12-25", CallerTotals::kCounted);
  const ino_t made = InodeOf(kSummary);
  ReadPeriodStats(History(), {10, 3}, "2026-12-25", CallerTotals::kCounted);
  EXPECT_EQ(InodeOf(kSummary), made);
  EXPECT_EQ(SummaryOnDisk()->periods.size(), 2u);
}

// A new day's periods of some days come from the end of the history back to
// their first day, all time from the day before's summary and what came since.
TEST(HistoryStatsTest, ANewDayMovesEachPeriod) {
  ScopedTempDir dir;
  std::string history;
  for (int day = 1; day <= 25; ++day) {
    char time[32];
    std::snprintf(time, sizeof time, "2026-12-%02dT12:00:00+01:00", day);
    history += Play(time, 1 + day % 3, "CALLER");
    // Stamped before they waited for the lock, two plays around midnight
    // came out of order.
    if (day == 16) {
      history += Play("2026-12-17T00:00:01+01:00", 5, "CALLER") +
                 Play("2026-12-16T23:59:59+01:00", 6, "CALLER");
    }
  }
  WriteFileBytes(kHistory, history);
  ReadPeriodStats(History(), {10, 0}, "2026-12-25", CallerTotals::kCounted);
  WriteFileBytes(kHistory, history + Play("2026-12-26T08:00:00+01:00", 7, "CALLER"));

  const std::vector<PeriodStats> read =
      ReadPeriodStats(History(), {10, 0}, "2026-12-26", CallerTotals::kCounted);
  // Ten days from 12-17: the noon plays of the 17th to the 25th, door 5's
  // and door 7's.
  EXPECT_EQ(PlaysByDoor(read[0]),
            (std::map<int, long long>{{1, 3}, {2, 3}, {3, 3}, {5, 1}, {7, 1}}));
  EXPECT_EQ(read[0].doors.at(1).last_time, "2026-12-24T12:00:00+01:00");
  EXPECT_EQ(read[0].doors.at(7).last_time, "2026-12-26T08:00:00+01:00");
  EXPECT_EQ(PlaysByDoor(read[1]),
            (std::map<int, long long>{{1, 8}, {2, 9}, {3, 8}, {5, 1}, {6, 1}, {7, 1}}));
  EXPECT_EQ(read[1].doors.at(1).last_time, "2026-12-24T12:00:00+01:00");
  EXPECT_EQ(SummaryOnDisk()->day, "2026-12-26");
}

// What makes a new day cheap: all time is carried over (a line it covers,
// changed in place, is not read again) and the read back from the end stops
// at the first play more than a day before the period.
TEST(HistoryStatsTest, ANewDayReadsNoMoreThanItsLongestPeriod) {
  ScopedTempDir dir;
  const std::string history = Play("2026-12-18T12:00:00+01:00", 1, "BEFORE") +
                              Play("2026-12-05T12:00:00+01:00", 2, "OUT OF ORDER") +
                              DaysOfPlays().substr(DaysOfPlays().find("2026-12-20") - 9);
  WriteFileBytes(kHistory, history);
  ReadPeriodStats(History(), {0}, "2026-12-25", CallerTotals::kCounted);
  std::string changed = history;
  changed.replace(changed.find("\"door\":1"), 8, "\"door\":9");
  WriteFileBytes(kHistory, changed);
  const std::vector<PeriodStats> read =
      ReadPeriodStats(History(), {0, 10}, "2026-12-26", CallerTotals::kCounted);
  EXPECT_EQ(read[0].doors.count(9), 0u) << "all time carried over";
  EXPECT_EQ(read[0].doors.at(1).by_caller.count("BEFORE"), 1u);
  EXPECT_EQ(read[1].doors.count(9), 0u) << "no read past the play of 12-05";
  EXPECT_EQ(read[1].doors.at(1).totals.plays, 2) << "the plays of the 21st and 24th";
}

TEST(HistoryStatsTest, ManyLinesAfterTheSummaryBringItUpToTheEnd) {
  ScopedTempDir dir;
  WriteFileBytes(kHistory, DaysOfPlays());
  ReadPeriodStats(History(), {30}, "2026-12-25", CallerTotals::kCounted);
  std::string history = ReadFileBytes(kHistory);
  while (history.size() < ReadFileBytes(kHistory).size() + 70 * 1024) {
    history += Play("2026-12-25T20:00:00+01:00", 1, "BUSY");
  }
  WriteFileBytes(kHistory, history);
  ReadPeriodStats(History(), {30}, "2026-12-25", CallerTotals::kCounted);
  EXPECT_EQ(SummaryOnDisk()->offset, history.size());
}

// A reader that finds another making the summary leaves it to that one and
// uses what it computed itself, without waiting.
TEST(HistoryStatsTest, AReaderThatFindsTheSummaryBeingMadeLeavesIt) {
  ScopedTempDir dir;
  WriteFileBytes(kHistory, DaysOfPlays());
  const std::map<int, long long> want = MonthByDoor();
  ASSERT_EQ(unlink(kSummary), 0);
  testing::LockHolder other(kSummary, LockMode::kExclusive);
  ASSERT_TRUE(other.ready());
  EXPECT_EQ(MonthByDoor(), want);
  EXPECT_FALSE(FileExists(kSummary));
}

TEST(HistoryStatsTest, TheSummaryTakesTheHistorysAccess) {
  ScopedTempDir dir;
  WriteFileBytes(kHistory, DaysOfPlays());
  ASSERT_EQ(chmod(kHistory, 0640), 0);
  ReadPeriodStats(History(), {30}, "2026-12-25", CallerTotals::kCounted);
  struct stat info {};
  ASSERT_EQ(stat(kSummary, &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The summary lies where node accounts may write: whatever is there, a read
// gives what the history holds, and a wrong summary is made anew.
TEST(HistoryStatsTest, ADamagedOrPlantedSummaryIsNeverTrusted) {
  ScopedTempDir dir;
  WriteFileBytes(kHistory, DaysOfPlays());
  const std::vector<int> lengths = {30, 7};
  const std::vector<PeriodStats> want =
      ReadPeriodStats(History(), lengths, "2026-12-25", CallerTotals::kCounted);
  const std::string good = ReadFileBytes(kSummary);
  const HistorySummary fits = *DecodeSummary(good);

  std::vector<std::pair<std::string, std::string>> planted;
  for (std::size_t size = 0; size < good.size(); ++size) {
    planted.emplace_back("cut to " + std::to_string(size), good.substr(0, size));
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    std::string flipped = good;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x41);
    planted.emplace_back("byte " + std::to_string(at) + " changed", flipped);
  }
  planted.emplace_back("a byte more", good + "x");
  // Forged ones, their check sums right.
  auto forged = [&](const char* what, const std::function<void(HistorySummary&)>& change) {
    HistorySummary summary = fits;
    change(summary);
    planted.emplace_back(what, EncodeSummary(summary));
  };
  forged("door 0", [](HistorySummary& s) { s.periods[0].doors[0] = {}; });
  forged("door 1000", [](HistorySummary& s) { s.periods[0].doors[1000] = {}; });
  forged("negative plays",
         [](HistorySummary& s) { s.periods[0].doors.begin()->second.totals.plays = -1; });
  forged("negative seconds", [](HistorySummary& s) {
    s.periods[1].doors.begin()->second.by_caller.begin()->second.seconds = -9;
  });
  forged("negative days", [](HistorySummary& s) { s.periods[0].days = -7; });
  forged("plays past the most", [](HistorySummary& s) {
    s.periods[0].doors.begin()->second.totals.plays = kMostTotal + 1;
  });
  forged("a length twice", [](HistorySummary& s) { s.periods[1].days = s.periods[0].days; });
  forged("no date", [](HistorySummary& s) { s.day = "2026-12-2x"; });
  forged("too many lengths", [](HistorySummary& s) {
    for (int days = 100; s.periods.size() <= kMostPeriods; ++days) s.periods.push_back({days, {}});
  });
  // Sizes and counts past the bytes there, their checks made right: a
  // block's size in the head, the callers' count, the first length's doors'
  // count, and its first door's callers' count and first caller's index.
  // The head is 8 + 10 + 4 * 8 bytes, the count of lengths, the lengths,
  // a size and a check for each block, and its own check (history_summary.h).
  const std::size_t lengths_kept = fits.periods.size();
  const std::size_t table = 54 + 4 * lengths_kept;
  const std::size_t head = table + 16 * (1 + 2 * lengths_kept) + 8;
  auto number_at = [](const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int byte = 0; byte < size; ++byte) {
      value |= std::uint64_t{static_cast<unsigned char>(bytes[at + byte])} << (8 * byte);
    }
    return value;
  };
  auto put = [](std::string& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int byte = 0; byte < size; ++byte)
      bytes[at + byte] = static_cast<char>(value >> (8 * byte));
  };
  ASSERT_EQ(RecheckSummary(good), good);
  const std::size_t callers_at = head;
  const std::size_t doors_at = callers_at + number_at(good, table, 8);
  const std::size_t door_callers_at = doors_at + number_at(good, table + 16, 8);
  for (const auto& [what, at, size, value] : {
           std::tuple<const char*, std::size_t, int, std::uint64_t>{"the callers' size", table, 8,
                                                                    0x7fffffff},
           {"the last block's size one less", table + 16 * (2 * lengths_kept), 8,
            number_at(good, table + 16 * (2 * lengths_kept), 8) - 1},
           {"the callers' count", callers_at, 4, 0x7fffffff},
           {"the doors' count", doors_at, 4, 0x7fffffff},
           {"a door's callers' count", door_callers_at, 4, 0x7fffffff},
           {"a caller's index", door_callers_at + 4, 4, 0x7fffffff},
       }) {
    std::string bytes = good;
    put(bytes, at, value, size);
    planted.emplace_back(std::string(what) + " past the bytes there", RecheckSummary(bytes));
  }
  std::string lengths_past = good;
  put(lengths_past, 50, kMostPeriods + 1, 4);
  planted.emplace_back("more lengths than are kept", lengths_past);
  for (const auto& [what, bytes] : planted) {
    SCOPED_TRACE(what);
    ASSERT_FALSE(DecodeSummary(bytes));
    WriteFileBytes(kSummary, bytes);
    const std::vector<PeriodStats> doors_only =
        ReadPeriodStats(History(), lengths, "2026-12-25", CallerTotals::kLeftOut);
    for (std::size_t index = 0; index < doors_only.size(); ++index) {
      ASSERT_EQ(PlaysByDoor(doors_only[index]), PlaysByDoor(want[index]));
    }
    const std::vector<PeriodStats> read =
        ReadPeriodStats(History(), lengths, "2026-12-25", CallerTotals::kCounted);
    ASSERT_EQ(read.size(), want.size());
    for (std::size_t index = 0; index < read.size(); ++index) {
      ASSERT_EQ(PlaysByDoor(read[index]), PlaysByDoor(want[index]));
    }
    ASSERT_EQ(ReadFileBytes(kSummary), good) << "made anew";
  }
}

// A read that shows no callers takes only the doors of its lengths from a
// summary that fits: the rest is stepped over, unread, until the summary is
// read whole again.
TEST(HistoryStatsTest, AReadWithoutCallersStepsOverThem) {
  ScopedTempDir dir;
  WriteFileBytes(kHistory, DaysOfPlays());
  const PeriodStats whole =
      ReadPeriodStats(History(), {30, 0}, "2026-12-25", CallerTotals::kCounted)[0];
  HistorySummary summary = *SummaryOnDisk();
  ASSERT_EQ(summary.periods.size(), 2u);
  // Callers that no read may take, in the month (periods[1]) and in all time
  // (periods[0]), whose doors are refused too.
  summary.periods[1].doors.begin()->second.by_caller.begin()->second.plays = -1;
  summary.periods[0].doors.begin()->second.by_caller.begin()->second.plays = -1;
  summary.periods[0].doors.begin()->second.totals.plays = -1;
  const std::string planted = EncodeSummary(summary);
  WriteFileBytes(kSummary, planted);

  const PeriodStats month =
      ReadPeriodStats(History(), {30}, "2026-12-25", CallerTotals::kLeftOut)[0];
  EXPECT_EQ(PlaysByDoor(month), PlaysByDoor(whole));
  for (const auto& [door, stats] : month.doors) EXPECT_TRUE(stats.by_caller.empty()) << door;
  EXPECT_EQ(ReadFileBytes(kSummary), planted) << "read for the month's doors alone";

  const PeriodStats with_callers =
      ReadPeriodStats(History(), {30}, "2026-12-25", CallerTotals::kCounted)[0];
  EXPECT_EQ(PlaysByDoor(with_callers), PlaysByDoor(whole));
  EXPECT_EQ(with_callers.doors.begin()->second.by_caller, whole.doors.begin()->second.by_caller);
  EXPECT_NE(ReadFileBytes(kSummary), planted) << "its callers read and refused: made anew";
}

TEST(HistoryStatsTest, TotalsStopAtTheirLargestValue) {
  ScopedTempDir dir;
  WriteFileBytes(kHistory, DaysOfPlays());
  ReadPeriodStats(History(), {0}, "2026-12-25", CallerTotals::kCounted);
  HistorySummary summary = *SummaryOnDisk();
  DoorPeriod& door = summary.periods[0].doors.at(1);
  door.totals = {kMostTotal, kMostTotal - 5};
  WriteFileBytes(kSummary, EncodeSummary(summary));
  WriteFileBytes(kHistory, ReadFileBytes(kHistory) +
                               Play("2026-12-25T20:00:00+01:00", 1, "A", LLONG_MAX) +
                               Play("2026-12-25T21:00:00+01:00", 1, "A", LLONG_MAX));
  const PeriodStats read = ReadPeriodStats(History(), {0}, "2026-12-25", CallerTotals::kCounted)[0];
  EXPECT_EQ(read.doors.at(1).totals.plays, kMostTotal) << "the summary was used";
  EXPECT_EQ(read.doors.at(1).totals.seconds, kMostTotal);
  EXPECT_EQ(read.doors.at(1).by_caller.at("A").plays, 2);
  EXPECT_EQ(read.doors.at(1).by_caller.at("A").seconds, kMostTotal);
}

TEST(HistoryStatsTest, SomethingElseWhereTheSummaryGoesIsLeftAlone) {
  ScopedTempDir dir;
  WriteFileBytes(kHistory, DaysOfPlays());
  const std::map<int, long long> want = MonthByDoor();
  ASSERT_EQ(unlink(kSummary), 0);
  for (const bool fifo : {false, true}) {
    SCOPED_TRACE(fifo ? "a FIFO" : "a folder");
    ASSERT_EQ(fifo ? mkfifo(kSummary, 0666) : mkdir(kSummary, 0777), 0);
    // Neither blocks the read nor is taken for a summary or replaced.
    EXPECT_EQ(MonthByDoor(), want);
    struct stat info {};
    ASSERT_EQ(lstat(kSummary, &info), 0);
    EXPECT_EQ(fifo ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode), true);
    ASSERT_EQ(fifo ? unlink(kSummary) : rmdir(kSummary), 0);
  }
}

}  // namespace
}  // namespace doortally
