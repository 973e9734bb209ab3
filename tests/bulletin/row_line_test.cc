/*
 * Checks how one door record is put into a template's row line, and how a line's placeholders are
 * blanked. The field functions are tried alone at the limits of their widths, then FillRowLine
 * with whole lines, including door names that hold or complete placeholders, where
 * FillRowLineInTurn gives the result to match. Records are built in memory by Played, so no test
 * needs a file or leaves state to another. FillRowLine counts records from 0 while DoorNumberField
 * takes the door number from 1, which is why index 6 shows as door 7.
 */
#include "bulletin/row_line.h"

#include <gtest/gtest.h>

#include <string>

namespace doortally {
namespace {

// Two blanks, then the five placeholders with a blank between each.
const std::string kRowLine = "  000 " + std::string(kNamePlaceholder) + " TTTTTT DDDDDDDD " +
                             std::string(kPlayerPlaceholder);

DoorRecord Played(const std::string& name, std::uint16_t times, std::uint16_t year,
                  std::uint16_t month, std::uint16_t day, const std::string& player) {
  DoorRecord record;
  record.DoorName = name;
  record.TimesPlayed = times;
  record.LastPlayYear = year;
  record.LastPlayMonth = month;
  record.LastPlayDay = day;
  record.LastPlayer = player;
  return record;
}

// Each field is padded to its placeholder's length, so the line keeps its size: 15 characters of
// name and 10 blanks for the 25 A, 9 and 13 for the 22 P.
TEST(RowLineTest, FillsEveryColumnToItsPlaceholdersWidth) {
  const DoorRecord record = Played("GALAXY OF CRAGS", 42, 1995, 3, 7, "NIGHT OWL");
  const std::string expected = "  " + std::string(" 7 ") + " " +                 // number
                               "GALAXY OF CRAGS" + std::string(10, ' ') + " " +  // name
                               "  42  " + " " +                                  // count
                               "03/07/95" + " " +                                // date
                               "NIGHT OWL" + std::string(13, ' ');               // player
  EXPECT_EQ(FillRowLine(kRowLine, 6, record), expected);
  EXPECT_EQ(FillRowLine(kRowLine, 6, record).size(), kRowLine.size());
}

TEST(RowLineTest, DoorNumberIsThreeWide) {
  EXPECT_EQ(DoorNumberField(1).view(), " 1 ");
  EXPECT_EQ(DoorNumberField(9).view(), " 9 ");
  EXPECT_EQ(DoorNumberField(10).view(), "10 ");
  EXPECT_EQ(DoorNumberField(99).view(), "99 ");
  EXPECT_EQ(DoorNumberField(100).view(), "100");
  EXPECT_EQ(DoorNumberField(999).view(), "999");
}

// Five digits use the first padding column, and 65535, the largest count 16 bits hold, still
// leaves the sixth column blank.
TEST(RowLineTest, PlayCountIsRightAlignedInFourThenPadded) {
  const std::pair<std::uint16_t, const char*> cases[] = {
      {0, "   0  "},   {9, "   9  "},    {10, "  10  "},   {99, "  99  "},    {100, " 100  "},
      {999, " 999  "}, {1000, "1000  "}, {9999, "9999  "}, {10000, "10000 "}, {65535, "65535 "},
  };
  for (const auto& [count, text] : cases) EXPECT_EQ(PlayCountField(count).view(), text) << count;
}

// 1995 shows 95 and 2026 shows 26. Year 0 gives 00, and 1850 gives a date of ten characters, two
// more than the placeholder holds.
TEST(RowLineTest, DateIsMonthDayTwoDigitYear) {
  const struct {
    std::uint16_t year, month, day;
    const char* text;
  } cases[] = {
      {1995, 3, 7, "03/07/95"},
      {2000, 12, 31, "12/31/00"},
      {0, 0, 0, "00/00/00"},
      {2026, 1, 5, "01/05/26"},
      {1999, 10, 10, "10/10/99"},
      {2000, 0, 0, "00/00/00"},    // a play in 2000 shows the year as a never-played door does
      {1850, 1, 1, "01/01/0-50"},  // a damaged year wraps, unsigned, as it always did
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlayDateField(Played("X", 0, c.year, c.month, c.day, "")).view(), c.text) << c.year;
  }
}

TEST(RowLineTest, DoorAfterResetShowsZeroCountAndBlankPlayer) {
  const std::string line = "TTTTTT|DDDDDDDD|" + std::string(kPlayerPlaceholder);
  EXPECT_EQ(FillRowLine(line, 0, Played("A", 0, 0, 0, 0, "")),
            "   0  |00/00/00|" + std::string(22, ' '));
}

TEST(RowLineTest, OnlyThePlaceholdersTheLineHoldsAreFilled) {
  const DoorRecord record = Played("LORD", 3, 2024, 6, 1, "SETH");
  // No date column: nothing else in the line moves.
  EXPECT_EQ(FillRowLine("[000][TTTTTT]", 11, record), "[12 ][   3  ]");
  // Only the first "000" is a placeholder; the second stays as it is.
  EXPECT_EQ(FillRowLine("000 000", 0, record), " 1  000");
  // Placeholders are exact and case-sensitive.
  EXPECT_EQ(FillRowLine("000 ttttTT DDDDDDD", 0, record), " 1  ttttTT DDDDDDD");
}

// The name goes in before TTTTTT is looked for, so the six T of the door name are taken as the
// count's placeholder and become "  12  ".
TEST(RowLineTest, LaterPlaceholdersAreFoundInsideEarlierFields) {
  const DoorRecord record = Played("THE TTTTTT MAZE", 12, 1996, 2, 3, "ANN");
  EXPECT_EQ(FillRowLine("000 " + std::string(kNamePlaceholder), 0, record),
            " 1  THE   12   MAZE" + std::string(10, ' '));
}

// Forty codes of 7 bytes put the row after byte 280, beyond what an 8-bit length or a 256-byte
// buffer would hold; index 499 is door 500.
TEST(RowLineTest, LongLinesStayWhole) {
  const std::string escape = "\x1b[1;33m";
  std::string line;
  for (int i = 0; i < 40; ++i) line += escape;  // 280 bytes of colour before the row
  line += "000|" + std::string(kNamePlaceholder) + "|\x1b[0m";
  const std::string filled = FillRowLine(line, 499, Played("SKYRAID", 1, 2001, 1, 1, "BOB"));
  EXPECT_EQ(filled.size(), line.size());
  EXPECT_EQ(filled.substr(280), "500|SKYRAID" + std::string(18, ' ') + "|\x1b[0m");
}

// In the second line, for example, the name TTT lands right after three T of the line, and the six
// together form a count placeholder that the template did not hold.
TEST(RowLineTest, NamesThatMakeOrCompletePlaceholdersFillAsReplacingInTurnDoes) {
  const std::string name = std::string(kNamePlaceholder);
  const std::string lines[] = {
      "000 " + name + " TTTTTT DDDDDDDD " + std::string(kPlayerPlaceholder),
      "000 TTT" + name + "TTT DDDD" + name.substr(0, 3) + "DDDD",  // letters on both sides
      "TTTTTT 000 " + name + " DDDDDDDD",                          // a count before the name
      "000 DDDDDDD" + name + "PPPPPPPPPPPPPPPPPPPPP TTTTTT",
      "000 " + name + "TTTTT",
  };
  const std::string names[] = {
      "THE TTTTTT MAZE",
      "TTT",
      "T",
      "TTTTTTTTTTTTTTTTTTTTTTTTT",
      "DDDDDDDD DATES",
      "D",
      "PPPPPPPPPPPPPPPPPPPPPPPPP",
      "P",
      "TTTTTTDDDDDDDD",
      "XXXXXXXXXXXXXXXXXXXXXXXXT",
      "BATTLE OF THE TT",
      "GALAXY OF CRAGS",
  };
  for (const std::string& line : lines) {
    for (const std::string& door_name : names) {
      const DoorRecord record = Played(door_name, 42, 1995, 3, 7, "TTTTTT PPPP");
      EXPECT_EQ(FillRowLine(line, 6, record), FillRowLineInTurn(line, 6, record))
          << line << " / " << door_name;
    }
  }
}

// Month 100 and year 150 make a date of 10 characters for 8, so what follows moves two columns;
// the player's placeholder is still found there and filled.
TEST(RowLineTest, ADamagedDateWiderThanItsPlaceholderMovesTheRestOfTheLine) {
  const DoorRecord record = Played("LORD", 3, 2150, 100, 7, "SETH");
  EXPECT_EQ(FillRowLine("[DDDDDDDD][" + std::string(kPlayerPlaceholder) + "]", 0, record),
            "[100/07/150][SETH" + std::string(18, ' ') + "]");
}

// The line keeps its length, so columns beside a placeholder stay put. In "(C) 2000" the first 000
// starts inside the year, which leaves the 2 and three blanks.
TEST(RowLineTest, BlankingClearsTheFirstOfEachPlaceholder) {
  EXPECT_EQ(BlankPlaceholders(kRowLine), std::string(kRowLine.size(), ' '));
  EXPECT_EQ(BlankPlaceholders("\x1b[1m000 000 TTTTTT\xb3"),
            "\x1b[1m" + std::string(4, ' ') + "000" + std::string(7, ' ') + "\xb3");
  EXPECT_EQ(BlankPlaceholders("(C) 2000"), "(C) 2   ");
  EXPECT_EQ(BlankPlaceholders("no placeholder"), "no placeholder");
}

}  // namespace
}  // namespace doortally
