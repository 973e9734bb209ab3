#include "web/web_page.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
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
  std::optional<std::u32string> code_points = DecodeUtf8Text(title);
  if (!code_points) {
    code_points.emplace();
    for (const char byte : title) *code_points += Cp437ToUnicode(static_cast<std::uint8_t>(byte));
  }
  for (const char32_t code_point : *code_points) {
    AppendEscaped(out, code_point < 0x20 || code_point == 0x7F ? U' ' : code_point);
  }
}

// The text of each CP437 byte in the page: its glyph in UTF-8, escaped.
const std::array<std::string, 256>& GlyphTexts() {
  static const std::array<std::string, 256> texts = [] {
    std::array<std::string, 256> made;
    for (int byte = 0; byte < 256; ++byte) {
      AppendEscaped(made[static_cast<std::size_t>(byte)],
                    Cp437ToUnicode(static_cast<std::uint8_t>(byte)));
    }
    return made;
  }();
  return texts;
}

// The colours a cell shows: a blank shows only its background.
CellColours ShownColours(const ScreenCell& cell) {
  return cell.IsBlank() ? CellColours{kPageColours.foreground, cell.colours.background, false}
                        : cell.colours;
}

// Cells in one colour, in a span unless they are in the pre's own.
void AppendRun(std::string& out, std::span<const ScreenCell> cells, CellColours colours) {
  const bool spanned = colours != kPageColours;
  if (spanned) {
    std::string_view separator;
    out += "<span class=\"";
    if (colours.foreground != kPageColours.foreground) {
      out += 'f';
      out += std::to_string(colours.foreground);
      separator = " ";
    }
    if (colours.background != kPageColours.background) {
      out += separator;
      out += 'b';
      out += static_cast<char>('0' + colours.background);
      separator = " ";
    }
    if (colours.blink) {
      out += separator;
      out += 'k';
    }
    out += "\">";
  }
  const std::array<std::string, 256>& glyphs = GlyphTexts();
  for (const ScreenCell& cell : cells) out += glyphs[cell.glyph];
  if (spanned) out += "</span>";
}

// A row as runs of spans. A blank joins the run beside it whatever its
// foreground, and a run of blanks so far takes the colours of the glyph
// that joins it; blanks on black at the end of the row are left out, the
// pre's black showing there.
void AppendRow(std::string& out, std::span<const ScreenCell> row) {
  std::size_t end = row.size();
  while (end > 0 && row[end - 1].IsBlank() && row[end - 1].colours.background == 0) --end;
  std::size_t start = 0;
  while (start < end) {
    CellColours colours = ShownColours(row[start]);
    bool only_blanks = row[start].IsBlank();
    std::size_t next = start + 1;
    for (; next < end; ++next) {
      const ScreenCell& cell = row[next];
      if (cell.IsBlank() || only_blanks) {
        if (cell.colours.background != colours.background) break;
        if (!cell.IsBlank()) colours = cell.colours;
        only_blanks = only_blanks && cell.IsBlank();
      } else if (cell.colours != colours) {
        break;
      }
    }
    AppendRun(out, row.subspan(start, next - start), colours);
    start = next;
  }
  out += '\n';
}

}  // namespace

std::string WebPageOf(std::string_view ansi, std::string_view title) {
  std::string page(kPageHead);
  AppendTitle(page, title);
  page += kStyleStart;
  AppendStyle(page);
  page += kPageBodyStart;
  const std::vector<ScreenCell> cells = DrawAnsi(ansi);
  // About a span and three bytes of UTF-8 for every few cells.
  page.reserve(page.size() + cells.size() * 2 + kPageEnd.size());
  for (std::size_t row = 0; row < cells.size(); row += kScreenColumns) {
    AppendRow(page, std::span(cells).subspan(row, kScreenColumns));
  }
  page += kPageEnd;
  return page;
}

}  // namespace doortally
