// The template's text as callers' terminals show it: columns, clears and
// the colours left at the end, on lines as a build reads them.
#include "check/template_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace doortally {
namespace {

TEST(TemplateCheckTest, ALineIsMeasuredAsATerminalShowsIt) {
  struct Row {
    std::string line;
    DisplayCodes codes;
    int columns;
    bool clears;
  };
  const std::vector<Row> rows = {
      {"\x1b[1;33mABC\x1b[0m", DisplayCodes::kNone, 3, false},  // colours take no column
      {"A\tB", DisplayCodes::kNone, 9, false},                  // a tab to column 8
      {"AB\x1b[5CX", DisplayCodes::kNone, 8, false},            // a move forward counts
      {"ABCD\x1b[2DX", DisplayCodes::kNone, 4, false},          // a move back does not widen
      {"\x1b[1;70HXY", DisplayCodes::kNone, 71, false},         // a position sets the column
      {"\x1b[2JTOP", DisplayCodes::kNone, 3, true},
      {"\x1b[JTOP", DisplayCodes::kNone, 3, false},  // to the end of the screen only
      {"\x0cTOP", DisplayCodes::kNone, 3, true},     // a form feed
      {"|07AB|CL", DisplayCodes::kPipe, 2, true},    // the board's pipe codes
      {"|07AB|CL", DisplayCodes::kNone, 8, false},   // shown as written without them
      {"@CLS@AB", DisplayCodes::kSynchronet, 2, true},
      {"A\x1b", DisplayCodes::kNone, 1, false},  // a sequence cut by the line end
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    const LineOnScreen screen = MeasureLine(row.line, row.codes);
    EXPECT_EQ(screen.columns, row.columns);
    EXPECT_EQ(screen.clears, row.clears);
  }
}

bool EndsInColour(const std::vector<std::string>& texts) {
  std::vector<TemplateLine> lines;
  for (const std::string& text : texts) lines.emplace_back(text);
  lines.emplace_back("000 AAAAAAAAAAAAAAAAAAAAAAAAA TTTTTT DDDDDDDD PPPPPPPPPPPPPPPPPPPPPP");
  for (const Finding& finding :
       CheckTemplateLines(lines, "t", DoorBulletinRows(1), DisplayCodes::kNone)) {
    if (finding.what.find("ends with colours set") != std::string::npos) return true;
  }
  return false;
}

TEST(TemplateCheckTest, ColoursLeftSetAreTheLastSgrsParametersInTurn) {
  EXPECT_FALSE(EndsInColour({"PLAIN"}));
  EXPECT_FALSE(EndsInColour({"\x1b[1;33mA\x1b[0m"}));
  EXPECT_FALSE(EndsInColour({"\x1b[1;33mA\x1b[m"}));     // no parameter is 0
  EXPECT_FALSE(EndsInColour({"\x1b[1;33mA\x1b[1;0m"}));  // the reset comes last
  EXPECT_TRUE(EndsInColour({"\x1b[0;1;33mA"}));          // set again after the reset
  EXPECT_TRUE(EndsInColour({"\x1b[0mA", "\x1b[44mB"}));  // on a later line
}

// The same lines judged by each kind's placeholders: a door bulletin's row
// line should hold all five, a further bulletin's any of its own.
TEST(TemplateCheckTest, EachKindOfTemplateIsJudgedByItsOwnPlaceholders) {
  struct Row {
    std::vector<std::string> lines;
    TemplateKind kind;
    std::string found;  // in the one finding past the summary; empty: none
  };
  const std::vector<Row> rows = {
      {{"RRR 000 AAAAAAAAAAAAAAAAAAAAAAAAA NNNNNN"},
       TemplateKind::kDoorBulletin,
       "line 1 is a row line without the play count (6 T), the date of the last play (8 D), the "
       "last player (22 P)"},
      {{"RRR 000 AAAAAAAAAAAAAAAAAAAAAAAAA NNNNNN"}, TemplateKind::kFurtherBulletin, ""},
      {{"000 HHHHHHH"},
       TemplateKind::kFurtherBulletin,
       "line 1 has a run of 7 H where the hours takes exactly 6 H"},
      {{"000 RRR"},
       TemplateKind::kDoorBulletin,
       "line 1 holds 000 and so is a row line, but no other placeholder"},
      {{"000 RRR", "SSSSSS"},
       TemplateKind::kFurtherBulletin,
       "line 2 holds the placeholder of the share of plays (6 S) but no 000"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.lines.back());
    TemplateRows filled = DoorBulletinRows(1);
    filled.kind = row.kind;
    const std::vector<TemplateLine> lines(row.lines.begin(), row.lines.end());
    const Findings findings = CheckTemplateLines(lines, "t", filled, DisplayCodes::kNone);
    ASSERT_FALSE(findings.empty());
    const std::size_t more = findings.size() - (findings.front().verdict == Verdict::kOk ? 1 : 0);
    if (row.found.empty()) {
      EXPECT_EQ(more, 0u) << findings.back().what;
      continue;
    }
    ASSERT_EQ(more, 1u);
    EXPECT_NE(findings.back().what.find(row.found), std::string::npos) << findings.back().what;
  }
}

}  // namespace
}  // namespace doortally
