/*
 * Judges a bulletin template by what callers would see and gathers the results as findings.
 * CheckTemplateLines picks the placeholder rules for the kind of bulletin and works out how many
 * passes of the template its rows need. It then sends each line to the row or plain check and
 * walks it as a terminal would. Every line gets a fresh LineWalk for width and clears, while one
 * ColourState is carried through the lines in order, so colours still on at the end show up.
 * MeasureLine runs the same walk on a single line, without colours.
 */
#include "check/template_check.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <optional>
#include <span>

#include "bulletin/extra_fields.h"

namespace doortally {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kFormFeed = '\x0c';

// Compares the char itself, so a byte above 0x7f, negative where char is signed, is simply no
// digit; std::isdigit is undefined for such a value.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The numbers of a control sequence's parameters; an empty one is 0.
std::vector<int> Parameters(std::string_view text) {
  // Starts with one 0, so the result is never empty and callers may read parameters[0] unchecked.
  // A bare ESC[m thus gives {0}, which counts as a reset.
  std::vector<int> numbers{0};
  for (const char c : text) {
    if (c == ';') {
      // Each semicolon opens a new number: "1;;33" gives {1, 0, 33}, and "2;" gives {2, 0}.
      numbers.push_back(0);
    } else if (IsDigit(c) && numbers.back() < 10000) {
      // A digit is added only while the number is below 10000, so it stops at 99999 at most and a
      // long run of digits can't overflow the int. Characters other than digits and semicolons are
      // skipped.
      numbers.back() = numbers.back() * 10 + (c - '0');
    }
  }
  return numbers;
}

// Where a template leaves the colours: the line of the last SGR that set
// any, and whether a later one set them back.
struct ColourState {
  bool set = false;
  int line = 0;

  // The last parameter decides: "0;1;33" leaves colours set, "1;0" leaves them reset.
  void Apply(const std::vector<int>& parameters, int line_number) {
    // Each parameter in turn: 0 sets everything back, any other sets some.
    for (const int parameter : parameters) set = parameter != 0;
    // A reset leaves the old line number standing, so `line` means something only while `set` is
    // true.
    if (set) line = line_number;
  }
};

// Walks one line as a terminal would, noting the columns reached, clears
// and colours.
struct LineWalk {
  // The walk starts at column 0 with nothing cleared, so one LineWalk serves one line only.
  // `column` is where the cursor stands, counted from 0; `screen.columns` is the furthest it has
  // come.
  std::string_view line;
  DisplayCodes codes;
  LineOnScreen screen;
  int column = 0;

  void Advance(int columns) {
    // Moves left stop at the edge: 10 back from column 3 gives 0. The width never shrinks: after
    // 60 characters, 20 back and 5 more, the cursor is at 45 and the width is still 60.
    column = std::max(0, column + columns);
    screen.columns = std::max(screen.columns, column);
  }

  // The control sequence that starts at `i` (after ESC '['); returns the
  // index after it.
  std::size_t ControlSequence(std::size_t i, ColourState* colours, int line_number) {
    // Scans for the final byte, 0x40 to 0x7e, which names the command; what lies between `start`
    // and it are the parameters.
    const std::size_t start = i;
    while (i < line.size() && (line[i] < 0x40 || line[i] > 0x7e)) ++i;
    // A sequence cut off by the end of the line has no command; the rest of the line is taken as
    // part of it and adds no width.
    if (i == line.size()) return i;
    const std::vector<int> parameters = Parameters(line.substr(start, i - start));
    switch (line[i]) {
      case 'm':
        // MeasureLine passes null here, as it has no use for colours.
        if (colours) colours->Apply(parameters, line_number);
        break;
      case 'C':
        // A missing or zero count moves one column, so ESC[C and ESC[0C act as ESC[1C.
        Advance(std::max(parameters[0], 1));
        break;
      case 'D':
        Advance(-std::max(parameters[0], 1));
        break;
      case 'H':
      case 'f':
        // The second parameter is the column, counted from 1: ESC[10;40H puts the cursor at 39
        // here, and ESC[5H, with no column, at 0. The width is left alone, since a jump shows
        // nothing until something is written there.
        column = parameters.size() > 1 ? std::max(parameters[1], 1) - 1 : 0;
        break;
      case 'J':
        // Only 2 and up clear the whole screen; a bare ESC[J is 0 and erases from the cursor on.
        if (parameters[0] >= 2) screen.clears = true;
        break;
      default:
        break;
    }
    return i + 1;
  }

  // Each branch moves `i` past what it has read, which is why the loop header has no step. The
  // board's codes are tried before the plain character branch, which would otherwise count them as
  // visible text.
  void Run(ColourState* colours, int line_number) {
    for (std::size_t i = 0; i < line.size();) {
      const char c = line[i];
      if (c == kEscape) {
        if (i + 1 < line.size() && line[i + 1] == '[') {
          i = ControlSequence(i + 2, colours, line_number);
        } else {
          // An ESC without '[' is skipped together with the byte after it. At the end of the line
          // this takes `i` past the size, which the loop's `<` test allows for.
          i += 2;
        }
      } else if (codes == DisplayCodes::kPipe && c == '|' && i + 2 < line.size() &&
                 IsDigit(line[i + 1]) && IsDigit(line[i + 2])) {
        i += 3;  // a colour code of the board
      } else if (codes == DisplayCodes::kPipe && line.substr(i).starts_with("|CL")) {
        screen.clears = true;
        i += 3;
      } else if (codes == DisplayCodes::kSynchronet && line.substr(i).starts_with("@CLS@")) {
        screen.clears = true;
        i += 5;
      } else if (c == kFormFeed) {
        screen.clears = true;
        ++i;
      } else if (c == '\t') {
        // From column 10 this moves 6, to 16; from column 8 it moves a full 8, also to 16.
        Advance(8 - column % 8);
        ++i;
      } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
        ++i;
      } else {
        // Bytes from 0x80 up come here too: the cast in the test above keeps them from looking
        // negative, and so from being skipped as control characters.
        Advance(1);
        ++i;
      }
    }
  }
};

std::string LineName(std::size_t index) { return "line " + std::to_string(index + 1); }

// The longest run of `letter` in `text` that is not exactly `width` long,
// as a length; 0 when every run is that long or shorter than 4.
std::size_t NearMissRun(std::string_view text, char letter, std::size_t width) {
  std::size_t worst = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != letter) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] == letter) ++end;
    const std::size_t run = end - i;
    // A near miss is at most 3 letters off: for a width of 8, runs of 5 to 7 and 9 to 11. The
    // floor of 4 keeps ordinary doubled letters out, so for a width of 6 the shortest is 4, not 3.
    // Adding 3 to `run` rather than taking it from `width` avoids unsigned wraparound for small
    // widths.
    if (run != width && run + 3 >= width && run <= width + 3 && run >= 4) worst = run;
    i = end;
  }
  return worst;
}

// What each placeholder after the number fills, for the sysop.
struct PlaceholderName {
  std::string_view placeholder;
  const char* field;
};
constexpr PlaceholderName kDoorPlaceholders[] = {
    {kNamePlaceholder, "the door's name"},
    {kCountPlaceholder, "the play count"},
    {kDatePlaceholder, "the date of the last play"},
    {kPlayerPlaceholder, "the last player"},
};
constexpr PlaceholderName kFurtherPlaceholders[] = {
    {kExtraPlaceholders[kDoorNameField], "the door's name"},
    {kExtraPlaceholders[kListCountField], "the list's play count"},
    {kExtraPlaceholders[kDateField], "the date"},
    {kExtraPlaceholders[kCallerField], "the caller"},
    {kExtraPlaceholders[kRankField], "the rank"},
    {kExtraPlaceholders[kShareField], "the share of plays"},
    {kExtraPlaceholders[kBarField], "the bar"},
    {kExtraPlaceholders[kPeriodPlaysField], "the plays in the period"},
    {kExtraPlaceholders[kHoursField], "the hours"},
    {kExtraPlaceholders[kTimeField], "the play's time"},
    {kExtraPlaceholders[kNodeField], "the play's node"},
};

// What a template of each kind takes: its placeholders, whether a row line
// should hold every one, what its rows are, and a row line to give as an
// example.
struct KindRules {
  std::span<const PlaceholderName> fields;
  // Decides both whether a partly filled row line earns a note and how the advice for an empty one
  // is worded.
  bool all_expected;
  const char* row;
  const char* sample_row;
};

// The spans point into the constant tables above, so the rules stay valid for the whole run.
KindRules RulesOf(TemplateKind kind) {
  if (kind == TemplateKind::kDoorBulletin) {
    return {kDoorPlaceholders, true, "door",
            "000 AAAAAAAAAAAAAAAAAAAAAAAAA TTTTTT DDDDDDDD PPPPPPPPPPPPPPPPPPPPPP"};
  }
  return {kFurtherPlaceholders, false, "row", "RRR 000 AAAAAAAAAAAAAAAAAAAAAAAAA NNNNNN"};
}

// Describes a placeholder as length and letter, "8 D" for DDDDDDDD. This relies on it being one
// letter repeated, and not empty.
std::string Placeholder(const PlaceholderName& name) {
  return std::to_string(name.placeholder.size()) + " " + name.placeholder.front();
}

void CheckRowLine(const TemplateLine& line, std::size_t index, const std::string& where,
                  const KindRules& rules, Findings& out) {
  const std::string& text = line.text();
  // Collects what the line lacks, while `all` lists every placeholder of the kind for the advice.
  // A run that is too long still contains its placeholder, so it isn't missing; the loop at the
  // end reports it.
  std::vector<const PlaceholderName*> missing;
  std::string all;
  for (const PlaceholderName& name : rules.fields) {
    if (text.find(name.placeholder) == std::string::npos) missing.push_back(&name);
    all += (all.empty() ? "" : ", ") + Placeholder(name);
  }
  // None found at all is a fault, as the 000 may be there by accident. Some missing is only a
  // note, and only for the kind whose rows should hold them all.
  if (missing.size() == rules.fields.size()) {
    out.push_back({Verdict::kFault, where,
                   LineName(index) +
                       " holds 000 and so is a row line, but no other "
                       "placeholder: it takes a " +
                       rules.row + ", and that " + rules.row +
                       " shows as its number alone (a year such as 2000, or 1000, makes a row "
                       "line too)",
                   std::string("if it is a row, add ") +
                       (rules.all_expected ? "the placeholders (" : "any of its placeholders (") +
                       all + "); if not, split the zeros with a colour code (0ESC[0m00)"});
  } else if (!missing.empty() && rules.all_expected) {
    std::string fields;
    for (const PlaceholderName* name : missing) {
      fields +=
          (fields.empty() ? "" : ", ") + std::string(name->field) + " (" + Placeholder(*name) + ")";
    }
    out.push_back(
        {Verdict::kNote, where,
         LineName(index) + " is a row line without " + fields + ": its rows show no such field",
         ""});
  }
  for (const PlaceholderName& name : rules.fields) {
    const std::size_t run = NearMissRun(text, name.placeholder.front(), name.placeholder.size());
    if (run == 0) continue;
    // Too long and too short look different to callers: with 10 D for a width of 8, the
    // placeholder is filled and 2 letters stay; with 6, nothing is filled and all 6 stay.
    const bool longer = run > name.placeholder.size();
    out.push_back({Verdict::kFault, where,
                   LineName(index) + " has a run of " + std::to_string(run) + " " +
                       name.placeholder.front() + " where " + std::string(name.field) +
                       " takes exactly " + Placeholder(name) +
                       (longer ? ": the letters past the placeholder stay in every row"
                               : ": it is no placeholder, so callers see the letters"),
                   "make it exactly " + Placeholder(name)});
  }
}

void CheckPlainLine(const TemplateLine& line, std::size_t index, const std::string& where,
                    const KindRules& rules, Findings& out) {
  for (const PlaceholderName& name : rules.fields) {
    // Each placeholder found gets its own finding. Near misses are not looked for here, since a
    // line without 000 takes no fields.
    if (line.text().find(name.placeholder) == std::string::npos) continue;
    out.push_back({Verdict::kFault, where,
                   LineName(index) + " holds the placeholder of " + std::string(name.field) + " (" +
                       Placeholder(name) +
                       ") but no 000, so it is no row line: callers see the letters",
                   "put 000 (the door number) in the line, or take the placeholder out"});
  }
}

}  // namespace

LineOnScreen MeasureLine(std::string_view line, DisplayCodes codes) {
  LineWalk walk{line, codes, {}};
  walk.Run(nullptr, 0);
  return walk.screen;
}

TemplateRows DoorBulletinRows(int doors_in_use) {
  return {TemplateKind::kDoorBulletin, doors_in_use,
          "the " + std::to_string(doors_in_use) + " doors in use"};
}

Findings CheckTemplateLines(const std::vector<TemplateLine>& lines, const std::string& where,
                            const TemplateRows& rows, DisplayCodes codes) {
  Findings out;
  const KindRules rules = RulesOf(rows.kind);
  // Cast to int so that the division below is done in the type of `rows.count`.
  const auto row_lines = static_cast<int>(std::count_if(
      lines.begin(), lines.end(), [](const TemplateLine& l) { return l.is_row_line(); }));
  // Rounds up: 12 rows over 5 row lines give (12 + 4) / 5 = 3 passes. Without row lines it stays
  // at 1, which avoids dividing by zero; with no rows, max keeps it at 1.
  const int passes = row_lines == 0 ? 1 : std::max(1, (rows.count + row_lines - 1) / row_lines);
  if (row_lines == 0) {
    // A fault only when there are rows that would go unseen; with none it is a note.
    out.push_back({rows.count > 0 ? Verdict::kFault : Verdict::kNote, where,
                   std::string("no row line (a line holding 000): the bulletin shows no ") +
                       rules.row + " at all",
                   std::string("add a row line such as: ") + rules.sample_row});
  } else {
    out.push_back({Verdict::kOk, where,
                   std::to_string(lines.size()) + " lines, " + std::to_string(row_lines) +
                       " row lines; " + rows.named + " take " + std::to_string(passes) +
                       (passes == 1 ? " pass" : " passes") + " of the template",
                   ""});
  }
  // Lives outside the loop because a terminal keeps its colours from one line to the next.
  ColourState colours;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const TemplateLine& line = lines[i];
    if (line.is_row_line()) {
      CheckRowLine(line, i, where, rules, out);
    } else {
      CheckPlainLine(line, i, where, rules, out);
    }
    LineWalk walk{line.text(), codes, {}};
    walk.Run(&colours, static_cast<int>(i + 1));
    const int columns = walk.screen.columns;
    // Exactly 80 columns still fit, so they earn a note; 81 are a fault.
    if (columns > kScreenColumns) {
      out.push_back({Verdict::kFault, where,
                     LineName(i) + " is " + std::to_string(columns) +
                         " columns wide: a caller's 80-column screen wraps it, which shifts "
                         "every line below",
                     "shorten it to 80 columns"});
    } else if (columns == kScreenColumns) {
      out.push_back({Verdict::kNote, where,
                     LineName(i) +
                         " fills all 80 columns: terminals that wrap at the 80th "
                         "column (ANSI.SYS, some BBS terminals) show a blank line after it",
                     ""});
    }
    if (!walk.screen.clears) continue;
    // A clear on a later line wipes the lines above it even in a single pass. On the first line it
    // does harm only when the template is run more than once, hence the three cases.
    if (i > 0) {
      out.push_back({Verdict::kFault, where,
                     LineName(i) + " clears the screen: the lines before it are gone before "
                                   "callers can read them",
                     "take the clear (ESC[2J or a form feed) out of the line"});
    } else if (passes > 1) {
      out.push_back({Verdict::kFault, where,
                     "line 1 clears the screen, and " + rows.named + " take " +
                         std::to_string(passes) +
                         " passes of the template: each pass clears the one before, so callers "
                         "see only the last " +
                         std::string(rules.row) + "s",
                     "move the clear out of the template (the board can clear before it shows "
                     "the bulletin), or add row lines"});
    } else {
      out.push_back({Verdict::kNote, where,
                     "line 1 clears the screen: fine while its " + std::to_string(row_lines) +
                         " row lines hold every " + rules.row + "; with more " + rules.row +
                         "s each pass of the template clears the one before",
                     ""});
    }
  }
  if (colours.set) {
    out.push_back({Verdict::kFault, where,
                   "the template ends with colours set (last on line " +
                       std::to_string(colours.line) +
                       ") and no reset: the closing line and the board's next screen show in "
                       "them",
                   "end the last line with ESC[0m"});
  }
  return out;
}

}  // namespace doortally
