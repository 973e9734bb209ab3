// A tiny VT interpreter for tests: applies the bytes DoorTally sends to a
// terminal onto an 80 x 25 grid of CP437 cells, so a test can compare what a
// terminal would show with the ScreenBuffer it was given. It understands
// only what DoorTally should send and records anything else as an error,
// also a write that would wrap or scroll. Coordinates: column, row, 1-based.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/charset.h"
#include "console/console.h"
#include "text/cp437.h"

namespace doortally::testing {

class VtScreen {
 public:
  // A PC-ANSI terminal (kCp437) takes bytes as CP437 characters and knows
  // bold but no bright colour codes.
  explicit VtScreen(Charset charset = Charset::kUtf8) : charset_(charset) { Clear(); }

  void Feed(std::string_view bytes) {
    pending_ += bytes;
    std::size_t at = 0;
    while (at < pending_.size()) {
      const std::size_t used = Step(std::string_view(pending_).substr(at));
      if (used == 0) break;  // an unfinished sequence: wait for more
      at += used;
    }
    pending_.erase(0, at);
  }

  // Whether the terminal shows exactly these cells (byte 0 shows as a blank,
  // and on a PC-ANSI terminal a control-range glyph as its stand-in).
  bool Shows(const ScreenBuffer& screen) const {
    for (std::size_t i = 0; i < kScreenCells; ++i) {
      std::uint8_t ch = screen[i].ch == 0 ? ' ' : screen[i].ch;
      if (charset_ == Charset::kCp437) ch = PrintableCp437(ch);
      if (cells_[i] != Cell{ch, screen[i].attr}) return false;
    }
    return true;
  }
  std::string RowText(int row) const {
    std::string text;
    for (int column = 1; column <= kScreenColumns; ++column) {
      AppendUtf8(text, Cp437ToUnicode(CellAt(cells_, Row(row), Column(column)).ch));
    }
    return text;
  }

  int column() const { return column_; }
  int row() const { return row_; }
  bool cursor_visible() const { return cursor_visible_; }
  bool autowrap() const { return autowrap_; }
  bool alternate_screen() const { return alternate_; }
  int clears() const { return clears_; }
  const std::vector<std::string>& errors() const { return errors_; }

 private:
  void Error(std::string what) { errors_.push_back(std::move(what)); }

  // Erase takes the current background, as terminals do.
  void Clear() { cells_.fill(Cell{' ', Attr()}); }
  std::uint8_t Attr() const {
    return static_cast<std::uint8_t>((blink_ ? 0x80 : 0) | (background_ << 4) | foreground_ |
                                     (bold_ ? 8 : 0));
  }
  static int PcColor(int ansi) { return (ansi & 2) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

  static std::vector<int> Params(std::string_view text) {
    std::vector<int> params{0};
    for (char c : text) {
      if (c == ';') {
        params.push_back(0);
      } else {
        params.back() = params.back() * 10 + (c - '0');
      }
    }
    return params;
  }

  void Sgr(std::string_view text) {
    for (int p : Params(text)) {
      if (p == 0) {
        foreground_ = 7, background_ = 0, blink_ = false, bold_ = false;
      } else if (p >= 30 && p <= 37) {
        foreground_ = PcColor(p - 30);
      } else if (p == 1 && charset_ == Charset::kCp437) {
        bold_ = true;
      } else if (p >= 90 && p <= 97 && charset_ == Charset::kUtf8) {
        foreground_ = 8 + PcColor(p - 90);
      } else if (p >= 40 && p <= 47) {
        background_ = PcColor(p - 40);
      } else if (p == 5) {
        blink_ = true;
      } else {
        Error("SGR " + std::to_string(p));
      }
    }
  }

  void Csi(std::string_view params, char final_byte) {
    const bool is_private = !params.empty() && params[0] == '?';
    const std::vector<int> p = Params(is_private ? params.substr(1) : params);
    if (is_private && (final_byte == 'h' || final_byte == 'l')) {
      const bool set = final_byte == 'h';
      for (int mode : p) {
        if (mode == 25)
          cursor_visible_ = set;
        else if (mode == 7)
          autowrap_ = set;
        else if (mode == 1049)
          alternate_ = set;
        else
          Error("mode " + std::to_string(mode));
      }
      return;
    }
    switch (final_byte) {
      case 'H':
        row_ = p[0] == 0 ? 1 : p[0];
        column_ = p.size() < 2 || p[1] == 0 ? 1 : p[1];
        if (row_ > kScreenRows || column_ > kScreenColumns) Error("CUP off the screen");
        wrap_pending_ = false;
        lost_ = false;
        return;
      case 'C':
        MovedRelatively();
        column_ += p[0] == 0 ? 1 : p[0];
        if (column_ > kScreenColumns) Error("CUF off the screen");
        return;
      case 'J':
        if (p[0] != 2) Error("ED " + std::to_string(p[0]));
        Clear();
        ++clears_;
        return;
      case 'm':
        Sgr(params);
        return;
      default:
        Error(std::string("CSI final ") + final_byte);
    }
  }

  // A PC-ANSI terminal may ignore the autowrap switch and wrap as soon as
  // the last column is written, so only an absolute move is safe after it.
  void MovedRelatively() {
    if (lost_) Error("a relative move after the last column");
  }

  void Put(std::uint8_t ch) {
    MovedRelatively();
    if (wrap_pending_) {
      Error("write past the last column");
      return;
    }
    CellAt(cells_, Row(row_), Column(column_)) = Cell{ch, Attr()};
    if (column_ < kScreenColumns) {
      ++column_;
    } else if (charset_ == Charset::kCp437) {
      lost_ = true;
    } else if (autowrap_) {
      wrap_pending_ = true;  // the next character would wrap, or scroll at the bottom
    }
  }

  // Applies one control, sequence or character; 0 when it is not complete.
  std::size_t Step(std::string_view bytes) {
    const auto first = static_cast<std::uint8_t>(bytes[0]);
    if (first == 0x1b) {
      if (bytes.size() < 2) return 0;
      if (bytes[1] != '[') {
        Error("ESC " + std::string(1, bytes[1]));
        return 2;
      }
      for (std::size_t at = 2; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c >= 0x40 && c <= 0x7E) {
          Csi(bytes.substr(2, at - 2), c);
          return at + 1;
        }
      }
      return 0;
    }
    if (first == '\r' || first == '\n' || first == '\b') MovedRelatively();
    if (first == '\r') {
      column_ = 1;
      wrap_pending_ = false;
      return 1;
    }
    if (first == '\n') {
      if (row_ == kScreenRows)
        Error("line feed at the bottom scrolls");
      else
        ++row_;
      return 1;
    }
    if (first == '\b') {
      if (wrap_pending_) Error("backspace after the last column differs between terminals");
      if (column_ > 1) --column_;
      return 1;
    }
    if (first < 0x20 || first == 0x7F) {
      Error("control byte " + std::to_string(first));
      return 1;
    }
    if (charset_ == Charset::kCp437) {
      Put(first);
      return 1;
    }
    const auto decoded = DecodeUtf8(bytes);
    if (!decoded) {
      Error("bad UTF-8");
      return 1;
    }
    if (decoded->length == 0) return 0;
    const auto byte = UnicodeToCp437(decoded->code_point);
    if (!byte) Error("no CP437 form");
    Put(byte.value_or('?'));
    return decoded->length;
  }

  Charset charset_;
  ScreenBuffer cells_{};
  std::string pending_;
  int column_ = 1;
  int row_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  bool blink_ = false;
  bool bold_ = false;
  bool wrap_pending_ = false;
  bool lost_ = false;  // PC-ANSI: the last column was written, no CUP since
  bool cursor_visible_ = true;
  bool autowrap_ = true;
  bool alternate_ = false;
  int clears_ = 0;
  std::vector<std::string> errors_;
};

}  // namespace doortally::testing
