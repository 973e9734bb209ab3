#include "web/web_page.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "text/cp437.h"
#include "web/ansi_screen.h"

namespace doortally {
namespace {

// The PC's text colours (VGA), in SGR's order (see CellColours).
constexpr std::string_view kPalette[16] = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff"};

// The pre's own colours, which a run in them needs no span for.
constexpr CellColours kPageColours{};

// The security policy forbids every fetch and script, so even a browser that
// met something unexpected in the page would ask nothing of anyone. The font
// stack names only fonts a machine has installed, ending in its monospace.
constexpr std::string_view kPageHead =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width\">\n"
    "<title>";

constexpr std::string_view kStyleStart =
    "</title>\n"
    "<style>\n"
    "html{background:#000}\n"
    "body{margin:0}\n"
    "pre{margin:0;width:80ch;font-family:\"DejaVu Sans Mono\",\"Liberation Mono\",Menlo,"
    "Consolas,\"Courier New\",monospace;font-size:16px;color:#aaaaaa;background:#000000}\n"
    // Blinking hides the glyph and keeps its background, as a PC's screen does.
    ".k{animation:k 1s step-end infinite}\n"
    "@keyframes k{50%{color:transparent}}\n";

constexpr std::string_view kPageBodyStart =
    "</style>\n"
    "</head>\n"
    "<body>\n"
    "<pre>";

constexpr std::string_view kPageEnd =
    "</pre>\n"
    "</body>\n"
    "</html>\n";

void AppendEscaped(std::string& out, char32_t code_point) {
  switch (code_point) {
    case U'<':
      out += "&lt;";
      break;
    case U'>':
      out += "&gt;";
      break;
    case U'&':
      out += "&amp;";
      break;
    case U'"':
      out += "&quot;";
      break;
    default:
      AppendUtf8(out, code_point);
  }
}

void AppendStyle(std::string& out) {
  for (int colour = 0; colour < 16; ++colour) {
    out += ".f" + std::to_string(colour) + "{color:" + std::string(kPalette[colour]) + "}\n";
  }
  for (int colour = 0; colour < 8; ++colour) {
    out += ".b" + std::to_string(colour) + "{background:" + std::string(kPalette[colour]) + "}\n";
  }
}

// The title as text: UTF-8 as it is, anything else taken as CP437 bytes, as
// DoorTally takes names from outside; control characters become blanks.
void AppendTitle(std::string& out, std::string_view title) {
  const std::u32string code_points = DecodeUtf8Text(title).value_or([&] {
    std::u32string glyphs;
    for (const char byte : title) glyphs += Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    return glyphs;
  }());
  for (const char32_t code_point : code_points) {
    AppendEscaped(out, code_point < 0x20 || code_point == 0x7F ? U' ' : code_point);
  }
}

// One run of cells in the same colours, as the page writes it.
struct Run {
  CellColours colours;
  bool only_blanks = true;  // so far: its foreground and blink are still free
  std::string text;
};

void AppendRun(std::string& out, const Run& run) {
  if (run.colours == kPageColours) {
    out += run.text;
    return;
  }
  std::string classes;
  const auto add_class = [&classes](const std::string& name) {
    classes += classes.empty() ? name : " " + name;
  };
  if (run.colours.foreground != kPageColours.foreground) {
    add_class("f" + std::to_string(run.colours.foreground));
  }
  if (run.colours.background != kPageColours.background) {
    add_class("b" + std::to_string(run.colours.background));
  }
  if (run.colours.blink) add_class("k");
  out += "<span class=\"" + classes + "\">" + run.text + "</span>";
}

// A row as runs of spans. A blank shows only its background, so it joins
// the run beside it whatever its foreground; blanks on black at the end of
// the row are left out, the pre's black showing there.
void AppendRow(std::string& out, const ScreenRow& row) {
  std::size_t end = row.size();
  while (end > 0 && row[end - 1].IsBlank() && row[end - 1].colours.background == 0) --end;
  std::optional<Run> run;
  for (std::size_t column = 0; column < end; ++column) {
    const ScreenCell& cell = row[column];
    CellColours colours = cell.colours;
    if (cell.IsBlank()) colours = {kPageColours.foreground, colours.background, false};
    const bool joins =
        run && (cell.IsBlank() || run->only_blanks ? colours.background == run->colours.background
                                                   : colours == run->colours);
    if (!joins) {
      if (run) AppendRun(out, *run);
      run = Run{colours, true, {}};
    }
    if (!cell.IsBlank()) {
      if (run->only_blanks) run->colours = colours;
      run->only_blanks = false;
    }
    AppendEscaped(run->text, Cp437ToUnicode(cell.glyph));
  }
  if (run) AppendRun(out, *run);
  out += '\n';
}

}  // namespace

std::string WebPageOf(std::string_view ansi, std::string_view title) {
  std::string page(kPageHead);
  AppendTitle(page, title);
  page += kStyleStart;
  AppendStyle(page);
  page += kPageBodyStart;
  for (const ScreenRow& row : DrawAnsi(ansi)) AppendRow(page, row);
  page += kPageEnd;
  return page;
}

}  // namespace doortally
