// The check of the bulletin template's text: its row lines and their
// placeholders as a build fills them, and what callers' screens make of
// every line (wider than 80 columns, a cleared screen, colours left set at
// the end). Pure text work on the lines as a build reads them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/row_line.h"
#include "check/finding.h"

namespace doortally {

// The width of a caller's screen.
inline constexpr int kScreenColumns = 80;

// What a caller's terminal does with one line of the template.
struct LineOnScreen {
  int columns = 0;      // the rightmost column it reaches
  bool clears = false;  // it clears the screen
};
// The line as an ANSI terminal shows it: escape sequences take no column
// (a cursor move forward takes its columns), a tab goes to the next multiple
// of 8, other control characters take none, every other byte one. Under
// `codes` the board's own codes of that set are seen too.
LineOnScreen MeasureLine(std::string_view line, DisplayCodes codes);

// Which bulletin a template is for, and so which placeholders its row lines
// take: the door bulletin's five, each of which a row line should hold, or
// the further bulletins' (extra_fields.h), of which a row line holds any.
enum class TemplateKind { kDoorBulletin, kFurtherBulletin };

// The rows a build writes into a template's row lines.
struct TemplateRows {
  TemplateKind kind = TemplateKind::kDoorBulletin;
  int count = 0;      // as many as a build writes, or the most it may
  std::string named;  // as the findings name them: "the 12 doors in use"
};

// The door bulletin's rows: the doors 1 to `doors_in_use` of the list.
TemplateRows DoorBulletinRows(int doors_in_use);

// Findings about the template `where`, read as `lines`, filled with `rows`.
Findings CheckTemplateLines(const std::vector<TemplateLine>& lines, const std::string& where,
                            const TemplateRows& rows, DisplayCodes codes);

}  // namespace doortally
