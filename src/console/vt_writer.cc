#include "console/vt_writer.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "console/sgr.h"
#include "text/cp437.h"

namespace doortally {
namespace {

// Per-byte glyphs and per-attribute SGR strings for each charset, built
// once: a frame then only copies bytes.
struct Glyph {
  std::array<char, 4> bytes{};
  std::size_t length = 0;
};

// The bytes that draw a cell's character: its UTF-8 glyph, or on a PC-ANSI
// terminal the byte itself, made printable.
std::string GlyphBytes(std::uint8_t byte, Charset charset) {
  if (charset == Charset::kCp437) return std::string(1, static_cast<char>(PrintableCp437(byte)));
  std::string utf8;
  AppendUtf8(utf8, Cp437ToUnicode(byte));
  return utf8;
}

}  // namespace

struct VtOutputTables {
  std::array<Glyph, 256> glyphs;
  std::array<std::string, 256> sgr;
  explicit VtOutputTables(Charset charset) {
    for (int byte = 0; byte < 256; ++byte) {
      const std::string bytes = GlyphBytes(static_cast<std::uint8_t>(byte), charset);
      Glyph& glyph = glyphs[static_cast<std::size_t>(byte)];
      glyph.length = bytes.size();
      for (std::size_t i = 0; i < bytes.size(); ++i) glyph.bytes[i] = bytes[i];
      sgr[static_cast<std::size_t>(byte)] = SgrForAttr(static_cast<std::uint8_t>(byte), charset);
    }
  }
};

namespace {

const VtOutputTables& TablesFor(Charset charset) {
  static const VtOutputTables utf8(Charset::kUtf8);
  static const VtOutputTables cp437(Charset::kCp437);
  return charset == Charset::kCp437 ? cp437 : utf8;
}

void AppendNumber(std::string& out, int n) {
  if (n >= 10) AppendNumber(out, n / 10);
  out += static_cast<char>('0' + n % 10);
}

int DecimalDigits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// Byte 0 looks like a blank; keeping both as one value spares rewriting it.
std::uint8_t ShownCharacter(std::uint8_t byte) { return byte == 0 ? ' ' : byte; }

constexpr std::string_view kDefaultsAndClear = "\x1b[0m\x1b[H\x1b[2J";

}  // namespace

VtWriter::VtWriter(Charset charset) : charset_(charset), tables_(&TablesFor(charset)) {}

void VtWriter::AppendGlyph(std::string& out, std::uint8_t byte) const {
  const Glyph& glyph = tables_->glyphs[byte];
  out.append(glyph.bytes.data(), glyph.length);
}

// With autowrap off the cursor stays on the last column (81 here: the next
// write would not advance it). PC-ANSI terminals that ignore the switch
// (ANSI.SYS and its kin) have wrapped to the next row by then, so there the
// cursor counts as unknown and the next change is placed absolutely.
int VtWriter::ColumnAfterWriting(int column) const {
  if (column < kScreenColumns) return column + 1;
  return charset_ == Charset::kCp437 ? 0 : column + 1;
}

void VtWriter::Invalidate() {
  known_ = false;
  sgr_attr_ = -1;
  at_column_ = 0;
  at_row_ = 0;
  cursor_visible_ = -1;
}

void VtWriter::MoveTo(std::string& out, const ScreenBuffer& screen, int column, int row) {
  if (at_row_ == row && at_column_ == column) return;
  if (at_row_ == row && at_column_ >= 1 && at_column_ < column) {
    // A short run of unchanged cells in the current colours costs less to
    // write again than a cursor move over it.
    const int gap = column - at_column_;
    const std::size_t move_cost = gap == 1 ? 3 : 3 + static_cast<std::size_t>(DecimalDigits(gap));
    std::size_t bridge_cost = 0;
    bool bridge = true;
    for (int c = at_column_; c < column && bridge; ++c) {
      const Cell& cell = CellAt(screen, Row(row), Column(c));
      bridge_cost += tables_->glyphs[cell.ch].length;
      bridge = cell.attr == sgr_attr_ && bridge_cost <= move_cost;
    }
    if (bridge) {
      for (int c = at_column_; c < column; ++c)
        AppendGlyph(out, CellAt(screen, Row(row), Column(c)).ch);
    } else {
      out += "\x1b[";
      if (gap > 1) AppendNumber(out, gap);
      out += 'C';
    }
    at_column_ = column;
    return;
  }
  if (at_row_ == row && column == at_column_ - 1 && at_column_ <= kScreenColumns) {
    out += '\b';  // one back; after the last column the cursor is still on it
    at_column_ = column;
    return;
  }
  if (column == 1 && at_column_ >= 1 && (row == at_row_ || row == at_row_ + 1)) {
    out += row == at_row_ ? "\r" : "\r\n";  // the row below is never past the bottom
  } else {
    out += "\x1b[";
    if (row > 1 || column > 1) AppendNumber(out, row);
    if (column > 1) {
      out += ';';
      AppendNumber(out, column);
    }
    out += 'H';
  }
  at_column_ = column;
  at_row_ = row;
}

void VtWriter::AppendFrame(std::string& out, const ScreenBuffer& screen, int cursor_column,
                           int cursor_row) {
  if (!known_) {
    // The clear fills in the current background, so the defaults come first:
    // the terminal beyond 80 x 25 stays in its own colours.
    out += kDefaultsAndClear;
    shown_.fill(Cell{' ', kDefaultAttr});
    known_ = true;
    sgr_attr_ = kDefaultAttr;
    at_column_ = 1;
    at_row_ = 1;
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell cell = CellAt(screen, Row(row), Column(column));
      const std::uint8_t ch = ShownCharacter(cell.ch);
      const std::uint8_t attr = cell.attr;
      Cell& shown = CellAt(shown_, Row(row), Column(column));
      if (shown == Cell{ch, attr}) continue;
      MoveTo(out, screen, column, row);
      if (attr != sgr_attr_) {
        out += tables_->sgr[attr];
        sgr_attr_ = attr;
      }
      AppendGlyph(out, ch);
      shown = Cell{ch, attr};
      at_column_ = ColumnAfterWriting(column);
    }
  }
  const bool visible = cursor_column >= 1 && cursor_column <= kScreenColumns && cursor_row >= 1 &&
                       cursor_row <= kScreenRows;
  if (visible) {
    MoveTo(out, screen, cursor_column, cursor_row);
    if (cursor_visible_ != 1) out += "\x1b[?25h";
  } else if (cursor_visible_ != 0) {
    out += "\x1b[?25l";
  }
  cursor_visible_ = visible ? 1 : 0;
}

std::string VtWriter::Frame(const ScreenBuffer& screen, int cursor_column, int cursor_row) {
  std::string out;
  AppendFrame(out, screen, cursor_column, cursor_row);
  return out;
}

std::string SmallTerminalNotice(int columns, int rows) {
  const std::string lines[] = {
      "DoorTally needs 80 x 25.",
      "This terminal is " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
      "Please enlarge it.",
      "Esc: save and leave.",
      "Ctrl-C: leave at once.",
  };
  std::string out(kDefaultsAndClear);
  out += "\x1b[?25l";
  for (int i = 0; i < std::ssize(lines) && i < rows; ++i) {
    if (i > 0) out += "\r\n";
    out += lines[i].substr(0, static_cast<std::size_t>(std::max(columns, 0)));
  }
  return out;
}

}  // namespace doortally
