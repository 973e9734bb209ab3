// The further bulletins rendered from a hand-made board and history, each
// order and placeholder against a hand-made expected file in
// tests/data/extra (UTF-8 and LF there for reading; CP437 and CR LF here).
#include "bulletin/extra_bulletin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bulletin/extra_rows.h"
#include "test_files.h"
#include "text/cp437.h"

namespace doortally {
namespace {

using testing::DoorListBytes;
using testing::DoorListWithNames;
using testing::ReadFileBytes;
using testing::ScopedTempDir;
using testing::TestDataPath;
using testing::WriteFileBytes;

// Takes the record DoorListWithNames builds for the name and sets the play fields over it, so the
// name keeps the form that helper gives it. The casts narrow to 16 bits: a count or year above
// 65535 would wrap.
DoorRecord Played(const std::string& name, int count, int year, int month, int day,
                  const std::string& caller) {
  DoorRecord record = DoorListWithNames({name})[0];
  record.TimesPlayed = static_cast<std::uint16_t>(count);
  record.LastPlayYear = static_cast<std::uint16_t>(year);
  record.LastPlayMonth = static_cast<std::uint16_t>(month);
  record.LastPlayDay = static_cast<std::uint16_t>(day);
  record.LastPlayer = caller;
  return record;
}

// Doors 1 to 5 in use, door 6 free.
std::vector<DoorRecord> Doors() {
  std::vector<DoorRecord> doors = DoorListWithNames({});
  doors[0] = Played("LORD", 120, 2026, 12, 20, "NIGHT OWL");
  // BRE and ARENA agree in count (45) and last date (12/24), so both the order by plays and the
  // one by date need the door number to put door 2 before door 5.
  doors[1] = Played("BRE", 45, 2026, 12, 24, "LUNA");
  doors[2] = Played("TRADEWARS", 300, 2026, 12, 22, "SYSOP");
  doors[3] = DoorListWithNames({"USURPER"})[0];
  doors[4] = Played("ARENA", 45, 2026, 12, 24, "BIT BANDIT");
  return doors;
}

// Nothing adds up by_caller, so the totals handed in must agree with it: for door 1 below, 8 + 4
// plays make 12, and 7200 + 3600 seconds make 10800.
DoorPeriod Period(long long plays, long long seconds, std::string last_time,
                  std::map<std::string, PlayTotals> by_caller) {
  return {{plays, seconds}, std::move(by_caller), std::move(last_time)};
}

// The last 30 days of the history.
PeriodStats ThirtyDays() {
  // The subscripts here are door numbers from 1, not the indices of Doors(). Door 5 has 45 plays
  // in the list but none in this period, so a count taken from the wrong source shows.
  PeriodStats stats;
  stats.days = 30;
  stats.doors[1] = Period(12, 10800, "2026-12-24T21:05:00+01:00",
                          {{"NIGHT OWL", {8, 7200}}, {"ZAPHOD", {4, 3600}}});
  stats.doors[2] = Period(4, 1800, "2026-12-25T10:00:00+01:00", {{"LUNA", {4, 1800}}});
  // LUNA is under doors 2 and 3, so a row of callers has to add up 4 + 1 plays; the name ACE|07
  // holds a pipe colour code for the run with DisplayCodes::kPipe.
  stats.doors[3] =
      Period(2, 60, "2026-12-01T08:00:00+01:00", {{"ACE|07", {1, 60}}, {"LUNA", {1, 0}}});
  return stats;
}

// The latest plays, newest first: one not counted, one before the 30 days.
std::vector<HistoryEntry> Recent() {
  return {
      {"2026-12-25T10:00:00+01:00", 3, 2, "BRE", "LUNA", 1800, true},
      {"2026-12-25T09:30:00+01:00", std::nullopt, 1, "LEGEND OF THE RED DRAGON", "JÖRG",
       std::nullopt, true},
      {"2026-12-24T23:59:00+01:00", 12, 1, "LORD", "NIGHT OWL", 7200, false},
      {"2026-12-24T21:05:00+01:00", 1, 1, "LORD", "ESC\x1b[2J", 5400, true},
      {"2026-11-20T08:00:00+01:00", 2, 3, "TRADEWARS", "SYSOP", 60, true},
  };
}

// Each LF becomes CR LF without a look at the byte before it, so a CR already in the expected file
// would end up doubled.
std::string Expected(const std::string& name) {
  const std::string text = Utf8ToCp437IfUnicode(ReadFileBytes(TestDataPath("extra/" + name)));
  std::string lines;
  for (const char c : text) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return lines;
}

const std::string kShortDoorRow = "RRR 000 AAAAAAAAAAAAAAAAAAAAAAAAA\r\n";
const std::string kShortCallerRow = "RRR 000 PPPPPPPPPPPPPPPPPPPPPP\r\n";

std::string Page(const std::string& row_line, int rows) {
  return "HEAD\r\n" + testing::Repeat(row_line + "\r\n", rows) + "FOOT\r\n";
}

class ExtraBulletinTest : public ::testing::Test {
 protected:
  // Writes the template and the list before they are opened, under relative names that count on
  // dir_ being the working directory; a later call in the same test overwrites both. The date is
  // fixed at 2026-12-25, so the result does not hang on the clock.
  std::string Render(const ExtraBulletin& bulletin, const std::string& template_bytes,
                     DisplayCodes codes = DisplayCodes::kNone) {
    WriteFileBytes(bulletin.template_path, template_bytes);
    WriteFileBytes("qtdrlist.dat", DoorListBytes(Doors()));
    DoorListFile list = OpenDoorList(LockMode::kShared);
    const StoredDoorRecords records = list.ReadStoredDoorRecords(0, kRecordCount);
    const std::vector<PeriodStats> periods = {ThirtyDays()};
    const std::vector<HistoryEntry> recent = Recent();
    ExtraBulletinRenderer renderer(bulletin, "BANNER", codes);
    renderer.Open();
    std::string bytes;
    ByteSink out(bytes);
    renderer.Render({records, periods, recent, "2026-12-25"}, out);
    return bytes;
  }

  ScopedTempDir dir_;
};

// days = 0 stands for all time and rows = 0 for no limit on the rows. Render collects the bytes in
// memory, so output_path is not where the tests look.
ExtraBulletin Bulletin(RowsShow shows, RowOrder order, int days, int rows = 0) {
  ExtraBulletin bulletin;
  bulletin.name = "test";
  bulletin.template_path = "test.ans";
  bulletin.output_path = "out.ans";
  bulletin.shows = shows;
  bulletin.order = order;
  bulletin.days = days;
  bulletin.rows = rows;
  return bulletin;
}

// The expected orders follow from Doors() and ThirtyDays(): all-time plays of 300, 120, 45, 45 and
// none give doors 3, 1, 2, 5, 4, while the 30 days' 12 and 4 plays put doors 1 and 2 on top. By
// name the doors run 5, 2, 1, 3, 4.
TEST_F(ExtraBulletinTest, DoorsInEachOrder) {
  const struct {
    RowOrder order;
    int days;
    int rows;
    std::string expected;
  } cases[] = {
      {RowOrder::kDoor, 30, 0, "doors-by-door.txt"},
      // All time: the list's counts; ties (45 and 45) by door number.
      {RowOrder::kPlays, 0, 0, "doors-by-plays-all-time.txt"},
      {RowOrder::kPlays, 30, 2, "doors-top-2-by-plays-30-days.txt"},
      // The period's latest play; doors without one last, by number.
      {RowOrder::kRecent, 30, 0, "doors-by-recent-30-days.txt"},
      // The list's dates; a day's plays tie.
      {RowOrder::kRecent, 0, 0, "doors-by-recent-all-time.txt"},
      {RowOrder::kName, 0, 0, "doors-by-name.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Render(Bulletin(RowsShow::kDoors, c.order, c.days, c.rows), kShortDoorRow),
              Expected(c.expected))
        << c.expected;
  }
}

TEST_F(ExtraBulletinTest, DoorsWithEveryPlaceholder) {
  const std::string row =
      "RRR|000|AAAAAAAAAAAAAAAAAAAAAAAAA|TTTTTT|DDDDDDDD|PPPPPPPPPPPPPPPPPPPPPP|NNNNNN|SSSSSS|"
      "HHHHHH|BBBBBBBBBBBBBBBBBBBB|ZZZZZ|OOO|";
  EXPECT_EQ(Render(Bulletin(RowsShow::kDoors, RowOrder::kPlays, 30), Page(row, 3)),
            Expected("doors-every-placeholder.txt"));
}

TEST_F(ExtraBulletinTest, PlaysNewestFirstWithEveryPlaceholder) {
  // The names come from the history: UTF-8 in CP437, a control character
  // as a blank; a play not counted is left out, unknown node and seconds blank.
  const std::string row =
      "RRR|DDDDDDDD|ZZZZZ|OOO|000|AAAAAAAAAAAAAAAAAAAAAAAAA|PPPPPPPPPPPPPPPPPPPPPP|HHHHHH|TTTTTT|"
      "NNNNNN|SSSSSS|BBBBBBBBBBBBBBBBBBBB|";
  // Four of the five entries are counted, so two row lines take two passes. The order passed is
  // kDoor, yet the rows stay newest first.
  EXPECT_EQ(Render(Bulletin(RowsShow::kPlays, RowOrder::kDoor, 0), Page(row, 2)),
            Expected("plays-every-placeholder.txt"));
  // 30 days back from 12/25 is 11/26 on: the play of 11/20 is older.
  EXPECT_EQ(Render(Bulletin(RowsShow::kPlays, RowOrder::kDoor, 30), "RRR ZZZZZ 000\r\n"),
            Expected("plays-30-days.txt"));
}

TEST_F(ExtraBulletinTest, CallersInEachOrderWithEveryPlaceholder) {
  // A caller's door is the one they played most, the lowest of a tie; the
  // board's pipe codes cannot form in a caller's name.
  const std::string row =
      "RRR|PPPPPPPPPPPPPPPPPPPPPP|NNNNNN|SSSSSS|HHHHHH|000|AAAAAAAAAAAAAAAAAAAAAAAAA|"
      "BBBBBBBBBBBBBBBBBBBB|TTTTTT|DDDDDDDD|ZZZZZ|OOO|";
  // Plays per caller are 8 for NIGHT OWL, 5 for LUNA, 4 for ZAPHOD and 1 for ACE|07: four rows
  // over three row lines, in two passes.
  EXPECT_EQ(
      Render(Bulletin(RowsShow::kCallers, RowOrder::kPlays, 30), Page(row, 3), DisplayCodes::kPipe),
      Expected("callers-every-placeholder.txt"));
  EXPECT_EQ(Render(Bulletin(RowsShow::kCallers, RowOrder::kName, 30), kShortCallerRow),
            Expected("callers-by-name.txt"));
  EXPECT_EQ(Render(Bulletin(RowsShow::kCallers, RowOrder::kDoor, 30), kShortCallerRow),
            Expected("callers-by-door.txt"));
  // The constructor itself refuses the order, before a template is opened, so no file is needed
  // here.
  EXPECT_THROW(ExtraBulletinRenderer(Bulletin(RowsShow::kCallers, RowOrder::kRecent, 30), "B",
                                     DisplayCodes::kNone),
               BadBoardConfig);
}

// Hours are rounded to a tenth: 179 s is 0.0497 h and shows 0.0, 180 s is 0.05 h and shows 0.1.
// Once 9999.95 rounds up, the decimal goes so that six characters suffice, and larger values stop
// at 999999.
TEST(ExtraFieldsTest, NumbersKeepTheirWidthAtTheEdges) {
  EXPECT_EQ(ShareText(1, 1), "100.0%");
  EXPECT_EQ(ShareText(1, 3), " 33.3%");
  EXPECT_EQ(ShareText(2, 3), " 66.7%");
  EXPECT_EQ(ShareText(5, 0), "  0.0%");
  EXPECT_EQ(HoursField(0), "   0.0");
  EXPECT_EQ(HoursField(179), "   0.0");
  EXPECT_EQ(HoursField(180), "   0.1");
  EXPECT_EQ(HoursField(3600LL * 9999 + 3240), "9999.9");
  EXPECT_EQ(HoursField(3600LL * 9999 + 3420), " 10000");  // 9999.95 rounds up
  EXPECT_EQ(HoursField(3600LL * 5'000'000), "999999");
  EXPECT_EQ(RightAligned(1'234'567, 6), "999999");
  EXPECT_EQ(BarText(1, 1000), "\xDD" + std::string(19, ' '));  // above 0, never empty
  EXPECT_EQ(BarText(0, 1000), std::string(20, ' '));
  EXPECT_EQ(BarText(5, 0), std::string(20, ' '));
  EXPECT_EQ(DateOfTime("2026-01-02T03:04:05Z"), "01/02/26");
  EXPECT_EQ(ClockOfTime("2026-01-02T03:04:05Z"), "03:04");
  EXPECT_EQ(DateOfTime("2026-01"), "");
  EXPECT_EQ(ClockOfTime("2026-01-02Tx3:04"), "");
}

// The last day counts as part of the period, so 30 days go back 29: 25 to reach 11/30 and 4 more
// to 11/26.
TEST(ExtraFieldsTest, PeriodsCountLocalDaysBackOverMonthsYearsAndLeapDays) {
  EXPECT_EQ(FirstDayOfPeriod("2026-12-25", 1), "2026-12-25");
  EXPECT_EQ(FirstDayOfPeriod("2026-12-25", 30), "2026-11-26");
  EXPECT_EQ(FirstDayOfPeriod("2027-01-05", 10), "2026-12-27");
  EXPECT_EQ(FirstDayOfPeriod("2028-03-01", 2), "2028-02-29");
  EXPECT_EQ(FirstDayOfPeriod("garbage", 2), "");
}

}  // namespace
}  // namespace doortally
