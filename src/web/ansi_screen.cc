#include "web/ansi_screen.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace doortally {
namespace {

constexpr char kEscape = '\x1b';
constexpr char kEndOfText = '\x1a';  // Ctrl-Z: DOS stops showing a file there
constexpr int kTabStop = 8;
constexpr int kCallerScreenRows = 25;
constexpr int kMaxParameters = 16;
// Past the page's last row larger numbers mean the same, so they stop here
// rather than overflow.
constexpr int kMaxParameterValue = kScreenMaxRows + 1;

// The colours that SGR sets, before bold and reverse are applied.
struct Pen {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;

  CellColours Colours() const {
    const int shown_foreground = reverse ? background : foreground;
    const int shown_background = reverse ? foreground : background;
    return {static_cast<std::uint8_t>(shown_foreground + (bold ? 8 : 0)),
            static_cast<std::uint8_t>(shown_background), blink};
  }
};

// The parameters of one control sequence, a missing one as 0.
struct Parameters {
  std::array<int, kMaxParameters> values{};
  int count = 0;

  // The n-th parameter, 1 when it is missing or 0, as moves and positions
  // take them.
  int AtLeastOne(int index) const {
    return index < count && values[static_cast<std::size_t>(index)] > 0
               ? values[static_cast<std::size_t>(index)]
               : 1;
  }
  int At(int index) const { return index < count ? values[static_cast<std::size_t>(index)] : 0; }
};

class Drawing {
 public:
  void Draw(std::string_view ansi);
  std::vector<ScreenCell> TakeCells();

 private:
  // Returns where the text goes on after the sequence that starts at `at`
  // (just past the ESC).
  std::size_t Sequence(std::string_view ansi, std::size_t at);
  void ControlSequence(char final_byte, const Parameters& parameters);
  void Select(const Parameters& parameters);
  void Put(std::uint8_t glyph);
  void MoveTo(int row, int column);
  void EraseDisplay(int how);
  void EraseLine(int how);
  // Blanks the cells [from, to) of `row` in the pen's colours.
  void Erase(int row, int from, int to);
  int Rows() const { return static_cast<int>(cells_.size()) / kScreenColumns; }
  // The first cell of `row`, which is made (with the rows before it) when
  // the screen does not reach it yet.
  ScreenCell* Row(int row);

  std::vector<ScreenCell> cells_;  // Rows() rows of kScreenColumns
  Pen pen_;
  CellColours colours_;  // pen_.Colours(), made again by each SGR
  int row_ = 0;
  int column_ = 0;
  // Column 80 was written and the cursor stays on it: the next glyph goes
  // to the start of the next row, a CR or a move forgets the wrap.
  bool wrap_pending_ = false;
  int saved_row_ = 0;
  int saved_column_ = 0;
};

void Drawing::Draw(std::string_view ansi) {
  std::size_t at = 0;
  while (at < ansi.size()) {
    const char byte = ansi[at++];
    if (static_cast<unsigned char>(byte) >= 0x20) {  // most bytes: a glyph
      Put(static_cast<std::uint8_t>(byte));
      continue;
    }
    switch (byte) {
      case kEndOfText:
        return;
      case kEscape:
        at = Sequence(ansi, at);
        break;
      case '\r':
        MoveTo(row_, 0);
        break;
      case '\n':
        // Boards send an LF-only file's lines as CR LF, so LF starts a line.
        MoveTo(row_ + 1, 0);
        break;
      case '\b':
        MoveTo(row_, column_ - 1);
        break;
      case '\t':
        MoveTo(row_, (column_ / kTabStop + 1) * kTabStop);
        break;
      case '\a':
        break;
      default:
        Put(static_cast<std::uint8_t>(byte));
    }
  }
}

std::size_t Drawing::Sequence(std::string_view ansi, std::size_t at) {
  if (at == ansi.size()) return at;
  if (ansi[at] != '[') return at + 1;  // a two-byte escape: none that art needs
  ++at;
  Parameters parameters;
  bool drawn = true;  // false for private and other sequences outside the set
  for (; at < ansi.size(); ++at) {
    const auto byte = static_cast<unsigned char>(ansi[at]);
    if (byte >= '0' && byte <= '9') {
      if (parameters.count == 0) parameters.count = 1;
      int& value = parameters.values[static_cast<std::size_t>(parameters.count - 1)];
      value = std::min(value * 10 + (byte - '0'), kMaxParameterValue);
    } else if (byte == ';') {
      if (parameters.count == 0) parameters.count = 1;  // ";5" is "0;5"
      if (parameters.count < kMaxParameters) {
        ++parameters.count;
      } else {
        drawn = false;
      }
    } else if (byte >= 0x20 && byte <= 0x3F) {
      drawn = false;  // "?7h" and the like, and intermediate bytes
    } else if (byte >= 0x40 && byte <= 0x7E) {
      if (drawn) ControlSequence(static_cast<char>(byte), parameters);
      return at + 1;
    } else {
      // A control or other byte cut the sequence short: it is text again.
      return at;
    }
  }
  return at;
}

void Drawing::ControlSequence(char final_byte, const Parameters& parameters) {
  switch (final_byte) {
    case 'A':
      MoveTo(row_ - parameters.AtLeastOne(0), column_);
      break;
    case 'B':
      MoveTo(row_ + parameters.AtLeastOne(0), column_);
      break;
    case 'C':
      // Art drawn for DOS, whose cursor leaves column 80 at once, skips
      // blanks past a full row with forward moves: they go on in the next.
      if (wrap_pending_) {
        MoveTo(row_ + 1, parameters.AtLeastOne(0));
      } else {
        MoveTo(row_, column_ + parameters.AtLeastOne(0));
      }
      break;
    case 'D':
      MoveTo(row_, column_ - parameters.AtLeastOne(0));
      break;
    case 'H':
    case 'f':
      MoveTo(parameters.AtLeastOne(0) - 1, parameters.AtLeastOne(1) - 1);
      break;
    case 's':
      saved_row_ = row_;
      saved_column_ = column_;
      break;
    case 'u':
      MoveTo(saved_row_, saved_column_);
      break;
    case 'J':
      EraseDisplay(parameters.At(0));
      break;
    case 'K':
      EraseLine(parameters.At(0));
      break;
    case 'm':
      Select(parameters);
      break;
    default:
      break;
  }
}

void Drawing::Select(const Parameters& parameters) {
  // "ESC[m" is "ESC[0m".
  for (int index = 0; index < std::max(parameters.count, 1); ++index) {
    const int code = parameters.At(index);
    if (code == 0) {
      pen_ = {};
    } else if (code == 1) {
      pen_.bold = true;
    } else if (code == 5 || code == 6) {
      pen_.blink = true;
    } else if (code == 7) {
      pen_.reverse = true;
    } else if (code == 22) {
      pen_.bold = false;
    } else if (code == 25) {
      pen_.blink = false;
    } else if (code == 27) {
      pen_.reverse = false;
    } else if (code >= 30 && code <= 37) {
      pen_.foreground = code - 30;
    } else if (code == 39) {
      pen_.foreground = Pen{}.foreground;
    } else if (code >= 40 && code <= 47) {
      pen_.background = code - 40;
    } else if (code == 49) {
      pen_.background = Pen{}.background;
    }
  }
  colours_ = pen_.Colours();
}

void Drawing::Put(std::uint8_t glyph) {
  if (wrap_pending_) MoveTo(row_ + 1, 0);
  Row(row_)[column_] = {glyph, colours_};
  if (column_ == kScreenColumns - 1) {
    wrap_pending_ = true;
  } else {
    ++column_;
  }
}

void Drawing::MoveTo(int row, int column) {
  row_ = std::clamp(row, 0, kScreenMaxRows - 1);
  column_ = std::clamp(column, 0, kScreenColumns - 1);
  wrap_pending_ = false;
}

void Drawing::EraseDisplay(int how) {
  // At least the rows of a caller's screen, which a menu that clears it in
  // a colour paints whole.
  const int last_row = std::max(Rows(), kCallerScreenRows) - 1;
  if (how == 0) {
    Erase(row_, column_, kScreenColumns);
    for (int row = row_ + 1; row <= last_row; ++row) Erase(row, 0, kScreenColumns);
  } else if (how == 1) {
    for (int row = 0; row < row_; ++row) Erase(row, 0, kScreenColumns);
    Erase(row_, 0, column_ + 1);
  } else if (how == 2) {
    for (int row = 0; row <= last_row; ++row) Erase(row, 0, kScreenColumns);
    MoveTo(0, 0);  // as ANSI.SYS, and the BBS terminals after it, do
  }
}

void Drawing::EraseLine(int how) {
  if (how == 0) {
    Erase(row_, column_, kScreenColumns);
  } else if (how == 1) {
    Erase(row_, 0, column_ + 1);
  } else if (how == 2) {
    Erase(row_, 0, kScreenColumns);
  }
}

void Drawing::Erase(int row, int from, int to) {
  CellColours colours = colours_;
  colours.blink = false;  // a blank has nothing to blink
  const ScreenCell blank{' ', colours};
  ScreenCell* cells = Row(row);
  std::fill(cells + from, cells + to, blank);
}

ScreenCell* Drawing::Row(int row) {
  if (row >= Rows()) cells_.resize(static_cast<std::size_t>(row + 1) * kScreenColumns);
  return cells_.data() + static_cast<std::ptrdiff_t>(row) * kScreenColumns;
}

std::vector<ScreenCell> Drawing::TakeCells() {
  const auto shows_something = [](const ScreenCell& cell) {
    return !cell.IsBlank() || cell.colours.background != 0;
  };
  // Whole rows of nothing at the end go.
  const auto last = std::find_if(cells_.rbegin(), cells_.rend(), shows_something);
  const auto kept = static_cast<std::size_t>(cells_.rend() - last);
  cells_.resize((kept + kScreenColumns - 1) / kScreenColumns * kScreenColumns);
  return std::move(cells_);
}

}  // namespace

std::vector<ScreenCell> DrawAnsi(std::string_view ansi) {
  Drawing drawing;
  drawing.Draw(ansi);
  return drawing.TakeCells();
}

}  // namespace doortally
