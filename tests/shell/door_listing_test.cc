// /L's rows and texts, from records and a history period built by hand.
#include "shell/door_listing.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bulletin/extra_fields.h"
#include "test_files.h"
#include "text/cp437.h"

namespace doortally {
namespace {

using namespace std::string_view_literals;

// Counts code points, which equals the columns taken up as long as each character is one column
// wide, true of the sample names. Text that is not valid UTF-8 gives npos, so a caller has to rule
// that out before comparing widths.
std::size_t Columns(const std::string& utf8) {
  const std::optional<std::u32string> decoded = DecodeUtf8Text(utf8);
  return decoded ? decoded->size() : std::string::npos;
}

// Splits the text without keeping the newlines; a final newline adds no empty line after it. The
// text must be empty or end with a newline, since the search goes on from the character after the
// one found.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

TEST(DoorListingTest, DoorsInUseAreTheNamedOrPlayedOnesInDoorOrder) {
  // The index is the door number less one: records[4] is door 5 and records[10] is door 11.
  std::vector<DoorRecord> records = testing::DoorListWithNames(
      {"LORD                 ", "EMPTY                ", "", "    ", "EMPTY", "TW2002"});
  records[4].TimesPlayed = 2;  // a freed door that was played keeps showing
  // Name, plays, year, month, day, weekday, caller: played, its count wrapped to 0.
  records[6] = DoorRecord{"EMPTY"sv, 0, 2026, 12, 1, 0, "OLD CALLER"sv};
  records[8].DoorName = "  ";
  records[8].LastPlayer = "NOBODY";  // a blank name with a caller but no play: not in use
  // The bytes are CP437, 0x99 for Ö and 0x9a for Ü; the listing must give them back as UTF-8, with
  // the blank after the caller's name cut.
  records[10] = DoorRecord{"H\x99HLE"sv, 3, 2026, 2, 9, 0, "J\x9aRGEN "sv};

  const std::vector<ListedDoor> doors = ListedDoors(records, nullptr);

  std::vector<int> numbers;
  for (const ListedDoor& door : doors) numbers.push_back(door.door);
  // Doors 1 and 6 are in by name, 5 by its plays, 7 by its last play although its count is 0, and
  // 11 by both name and plays. Door 2 is named EMPTY and was never played, so the padded form of
  // that name has to be recognised too.
  EXPECT_EQ(numbers, (std::vector<int>{1, 5, 6, 7, 11}));
  EXPECT_EQ(doors[0].name, "LORD");  // the editor's padding cut
  EXPECT_EQ(doors[0].last_played, "");
  EXPECT_EQ(doors[2].last_played, "");
  EXPECT_EQ(doors[3].last_played, "2026-12-01");
  EXPECT_EQ(doors[4].name, "HÖHLE");
  EXPECT_EQ(doors[4].last_caller, "JÜRGEN");
  EXPECT_EQ(doors[4].last_played, "2026-02-09");
  EXPECT_FALSE(doors[4].recent);
}

TEST(DoorListingTest, ThePeriodGivesEachDoorItsPlaysHoursAndTopCaller) {
  // The last callers differ from the expected top callers, so a mix-up of the two would show.
  const std::vector<DoorRecord> records = {DoorRecord{"LORD"sv, 9, 2026, 12, 24, 0, "ZED"sv},
                                           DoorRecord{"TW2002"sv, 1, 2020, 1, 1, 0, "AMY"sv},
                                           DoorRecord{"BRE"sv, 4, 2026, 12, 20, 0, "BOB"sv}};
  PeriodStats period{30, {}};
  // The period is keyed by door number, not by index: key 1 goes with records[0] and key 3 with
  // records[2]. Door 2 gets no entry at all.
  DoorPeriod& lord = period.doors[1];
  // Plays, then seconds. The callers below add up to 12 plays, so the 7 expected later can only
  // come from these totals.
  lord.totals = {7, 4500};
  // The nameless entry has the most plays and must still lose. That leaves AMY and ZED tied at 3,
  // and ZED's longer time, 4000 seconds against 400, does not break the tie.
  lord.by_caller = {{"", {5, 0}},  // plays with no caller are nobody's
                    {"BOB", {1, 100}},
                    {"ZED", {3, 4000}},
                    {"AMY", {3, 400}}};  // as many as ZED: first by name
  DoorPeriod& bre = period.doors[3];
  bre.totals = {1, 60};
  bre.by_caller = {{"\x1b[2JX\u00e9\u4e2d", {1, 60}}};  // an escape, é and a wide glyph

  const std::vector<ListedDoor> doors = ListedDoors(records, &period);

  ASSERT_EQ(doors.size(), 3u);
  // Stops the test here if a value is absent, since the checks below dereference all three.
  ASSERT_TRUE(doors[0].recent && doors[1].recent && doors[2].recent);
  EXPECT_EQ(doors[0].recent->plays, 7);
  EXPECT_EQ(doors[0].recent->seconds, 4500);
  EXPECT_EQ(doors[0].recent->top_caller, "AMY");
  // With a period given, an unplayed door holds zeros; an absent value is kept for a listing made
  // without history.
  EXPECT_EQ(doors[1].recent->plays, 0);  // not played in the period
  EXPECT_EQ(doors[1].recent->top_caller, "");
  // Shown as CP437 shows it: the escape as its glyph, the wide one as '?'.
  EXPECT_EQ(doors[2].recent->top_caller, "\u2190[2JX\u00e9?");
}

// A tenth of an hour is 360 seconds, so the step lies at 180: 179 seconds still give 0.0 and 180
// give 0.1. The last case, one second short of 1000 hours, has to carry through all its digits.
TEST(DoorListingTest, HoursAreRoundedToATenth) {
  const std::pair<long long, const char*> cases[] = {
      {0, "0.0"}, {179, "0.0"}, {180, "0.1"}, {3600, "1.0"}, {45000, "12.5"}, {3599999, "1000.0"}};
  for (const auto& [seconds, hours] : cases) EXPECT_EQ(HoursText(seconds), hours) << seconds;
}

// Three doors that strain the formats: a long name with a count of 65535, a door never played, and
// a name with quotes, a comma and a two-byte letter. The flag passed here must match the history
// flag given to the formatter.
std::vector<ListedDoor> SampleDoors(bool with_history) {
  std::vector<ListedDoor> doors = {
      {1, "LEGEND OF THE RED DRAGON", 65535, "2026-12-24", "NIGHT OWL", std::nullopt},
      {7, "TW2002", 0, "", "", std::nullopt},
      {42, "HÖHLE \"8\", DIE", 12, "1999-01-02", "JÜRGEN", std::nullopt},
  };
  if (with_history) {
    // 45000 seconds are 12.5 hours; the 200 seconds of the third door are 0.056 hours, shown as
    // 0.1.
    doors[0].recent = RecentPlays{123, 45000, "SYSOP OF THE NORTHERN LIGHTS"};
    doors[1].recent = RecentPlays{};
    doors[2].recent = RecentPlays{1, 200, "JÜRGEN"};
  }
  return doors;
}

TEST(DoorListingTest, TableWithoutTheHistorySaysWhyItsColumnsAreMissing) {
  EXPECT_EQ(ListingTable(SampleDoors(false), false, 80, false),
            "Door Name                     Plays Last play  Last caller\n"
            "   1 LEGEND OF THE RED DRAGON 65535 2026-12-24 NIGHT OWL\n"
            "   7 TW2002                       0 never\n"
            "  42 HÖHLE \"8\", DIE              12 1999-01-02 JÜRGEN\n"
            "The last 30 days need the play history: set [history] file in doortally.ini.\n");
}

// Uncut, the table is 99 columns wide, with 24 for door names and 28 for top callers. At 80
// columns 19 must go: the top callers shrink to 24 first, then both columns give way in turn until
// they are 17 and 16 wide, the ellipsis included.
TEST(DoorListingTest, TableWithTheHistoryFitsItsWidthCuttingNamesWithAnEllipsis) {
  // Wide enough: nothing cut.
  EXPECT_EQ(ListingTable(SampleDoors(true), true, 120, false),
            "                                                           -------------"
            " last 30 days -------------\n"
            "Door Name                     Plays Last play  Last caller Plays Hours Top caller\n"
            "   1 LEGEND OF THE RED DRAGON 65535 2026-12-24 NIGHT OWL     123  12.5 SYSOP OF THE "
            "NORTHERN LIGHTS\n"
            "   7 TW2002                       0 never                      0   0.0\n"
            "  42 HÖHLE \"8\", DIE              12 1999-01-02 JÜRGEN          1   0.1 JÜRGEN\n");
  // 80 columns: the widest names give way first.
  EXPECT_EQ(ListingTable(SampleDoors(true), true, 80, false),
            "                                                    ------- last 30 days -------\n"
            "Door Name              Plays Last play  Last caller Plays Hours Top caller\n"
            "   1 LEGEND OF THE RE… 65535 2026-12-24 NIGHT OWL     123  12.5 SYSOP OF THE NO…\n"
            "   7 TW2002                0 never                      0   0.0\n"
            "  42 HÖHLE \"8\", DIE       12 1999-01-02 JÜRGEN          1   0.1 JÜRGEN\n");
  // Any width: no line wider, no character broken, down to the 61 columns of
  // the headings.
  for (int width = 100; width >= 40; --width) {
    // Starting at 100, just above the uncut width, takes the loop through each stage of the
    // cutting.
    for (const std::string& line : Lines(ListingTable(SampleDoors(true), true, width, false))) {
      // A cut inside a two-byte letter would leave invalid UTF-8. This comes before the width
      // check, where npos would only look like a very long line.
      ASSERT_NE(Columns(line), std::string::npos) << width << ": " << line;
      EXPECT_LE(Columns(line), static_cast<std::size_t>(std::max(width, 61))) << line;
    }
  }
}

TEST(DoorListingTest, ColourMarksTheHeadingsOnly) {
  const std::vector<std::string> lines = Lines(ListingTable(SampleDoors(true), true, 80, true));
  // Two heading lines and three doors; the fixed indexes below rely on it.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_TRUE(lines[0].starts_with("\x1b[1;36m") && lines[0].ends_with("\x1b[0m"));
  EXPECT_TRUE(lines[1].starts_with("\x1b[1;36mDoor Name") && lines[1].ends_with("\x1b[0m"));
  for (std::size_t i = 2; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].find('\x1b'), std::string::npos);
}

// The table drops its headings and colour for a single sentence, while JSON and CSV keep their
// usual frame so that a program reading them needs no special case.
TEST(DoorListingTest, AnEmptyListSaysSoInEveryFormat) {
  EXPECT_EQ(ListingTable({}, true, 80, true),
            "No door is in use: name doors with doortally /E or /I.\n");
  EXPECT_EQ(ListingJson({}, true), "{\n  \"history_kept\": true,\n  \"doors\": []\n}\n");
  EXPECT_EQ(ListingCsv({}, false), "door,name,plays,last_played,last_caller\r\n");
}

TEST(DoorListingTest, JsonHoldsTheFieldsWithNullWhereNothingIsStored) {
  for (const bool history : {false, true}) {
    const nlohmann::json listing =
        nlohmann::json::parse(ListingJson(SampleDoors(history), history));
    EXPECT_EQ(listing["history_kept"], history);
    const nlohmann::json& doors = listing["doors"];
    ASSERT_EQ(doors.size(), 3u);
    EXPECT_EQ(doors[0]["door"], 1);
    EXPECT_EQ(doors[0]["name"], "LEGEND OF THE RED DRAGON");
    EXPECT_EQ(doors[0]["plays"], 65535);
    EXPECT_EQ(doors[0]["last_played"], "2026-12-24");
    EXPECT_EQ(doors[0]["last_caller"], "NIGHT OWL");
    // Empty strings in the door become null here, not "".
    EXPECT_TRUE(doors[1]["last_played"].is_null());
    EXPECT_TRUE(doors[1]["last_caller"].is_null());
    EXPECT_EQ(doors[2]["name"], "HÖHLE \"8\", DIE");
    if (!history) {
      // Without history the key is left out altogether, which a reader can tell apart from a door
      // with zero plays.
      for (const nlohmann::json& door : doors) EXPECT_FALSE(door.contains("last_30_days"));
      continue;
    }
    // Comparing the whole object also catches a key too many.
    EXPECT_EQ(
        doors[0]["last_30_days"],
        nlohmann::json(
            {{"plays", 123}, {"hours", 12.5}, {"top_caller", "SYSOP OF THE NORTHERN LIGHTS"}}));
    EXPECT_EQ(doors[1]["last_30_days"],
              nlohmann::json({{"plays", 0}, {"hours", 0.0}, {"top_caller", nullptr}}));
    // The number itself is rounded, as in the table, and not given as 0.0555.
    EXPECT_EQ(doors[2]["last_30_days"]["hours"], 0.1);
  }
}

TEST(DoorListingTest, CsvQuotesOnlyTheFieldsThatNeedIt) {
  // Blanks alone do not call for quotes. The name of door 42 does, for its comma and its quotes,
  // which are doubled inside. Values not stored stay empty between their commas.
  EXPECT_EQ(ListingCsv(SampleDoors(false), false),
            "door,name,plays,last_played,last_caller\r\n"
            "1,LEGEND OF THE RED DRAGON,65535,2026-12-24,NIGHT OWL\r\n"
            "7,TW2002,0,,\r\n"
            "42,\"HÖHLE \"\"8\"\", DIE\",12,1999-01-02,JÜRGEN\r\n");
  EXPECT_EQ(ListingCsv(SampleDoors(true), true),
            "door,name,plays,last_played,last_caller,plays_30_days,hours_30_days,"
            "top_caller_30_days\r\n"
            "1,LEGEND OF THE RED DRAGON,65535,2026-12-24,NIGHT OWL,123,12.5,"
            "SYSOP OF THE NORTHERN LIGHTS\r\n"
            "7,TW2002,0,,,0,0.0,\r\n"
            "42,\"HÖHLE \"\"8\"\", DIE\",12,1999-01-02,JÜRGEN,1,0.1,JÜRGEN\r\n");
  // A name a spreadsheet would take for a formula is shown as text.
  const std::vector<ListedDoor> formulas = {
      {2, "+1 LIFE", 1, "2026-12-24", "=HYPERLINK(\"http://x\",\"click\")", std::nullopt},
      {3, "@WAR", 1, "2026-12-24", "-=DARK LORD=-", std::nullopt},
  };
  // A leading +, =, @ or - gets an apostrophe before the quoting is decided, so in the HYPERLINK
  // caller it stands inside the quotes, while -=DARK LORD=- needs no quotes at all.
  EXPECT_EQ(ListingCsv(formulas, false),
            "door,name,plays,last_played,last_caller\r\n"
            "2,'+1 LIFE,1,2026-12-24,\"'=HYPERLINK(\"\"http://x\"\",\"\"click\"\")\"\r\n"
            "3,'@WAR,1,2026-12-24,'-=DARK LORD=-\r\n");
}

}  // namespace
}  // namespace doortally
