#include "editor/edit_field.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#include "text/text_fields.h"

namespace doortally {
namespace {

// The keys that end the field, by their exact pair, and the code each gives.
struct EndingKey {
  KeyStroke key;
  std::uint8_t exit_code;
};
constexpr EndingKey kEndingKeys[] = {
    {kKeyEsc, 27},
    {kKeyEnter, 13},
    {kKeyUp, 72},
    {kKeyDown, 80},
};

// Only what prints may be typed: a control code (Ctrl-letters, Tab, BEL, or a
// CP437 glyph such as the form feed's) would reach every caller's terminal
// through the bulletin. Codes 0, 8, 13 and 27 are the field's own keys.
bool IsStorable(std::uint8_t ch) { return ch >= 32 && ch != 127; }

struct Field {
  int column;
  int row;
  int width;
  std::string text;
  int p = 1;  // cursor, 1-based; may stand one cell past the field
  bool insert = false;

  int length() const { return static_cast<int>(text.size()); }

  void Redraw() const {
    GotoXY(column, row);
    WriteText(std::string(static_cast<std::size_t>(width), ' '));
    GotoXY(column, row);
    WriteText(text);
    GotoXY(column + p - 1, row);
  }

  // The last cell that is not blank, 0 for none: a stored name is padded
  // with blanks, and End goes to where typing would add to the name.
  int EndOfText() const {
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? 0 : static_cast<int>(last) + 1;
  }

  void DeleteAt(int at) {
    if (at >= 1 && at <= length()) text.erase(static_cast<std::size_t>(at - 1), 1);
  }

  void Command(std::uint8_t scan) {
    switch (scan) {
      case kKeyLeft.scan:
        if (p >= 2) --p;
        break;
      case kKeyRight.scan:
        if (p + 1 <= width) ++p;
        break;
      case kKeyBackspace.scan:
        if (p >= 2) {
          --p;
          DeleteAt(p);
        }
        break;
      case kKeyHome.scan:
        p = 1;
        break;
      case kKeyEnd.scan:
        p = EndOfText() + 1;
        break;
      case kKeyIns.scan:
        insert = !insert;
        break;
      case kKeyDel.scan:
        if (p != length()) {
          DeleteAt(p);
        } else {
          // On the last character: it goes and the cursor stays on the new last one.
          DeleteAt(p);
          if (p >= 2) --p;
        }
        break;
      default:
        break;
    }
  }

  void Type(char ch) {
    if (insert) {
      if (length() + 1 > width) return;
      const std::size_t at = std::min(static_cast<std::size_t>(p - 1), text.size());
      text.insert(at, 1, ch);
      ++p;
    } else if (p <= length()) {
      text[static_cast<std::size_t>(p - 1)] = ch;
      ++p;
    } else if (length() + 1 <= width) {
      text.push_back(ch);
      ++p;
    }
  }
};

}  // namespace

Text EditField(std::uint8_t column, std::uint8_t row, std::uint8_t width, Text initial_text,
               std::uint8_t& exit_code) {
  exit_code = 48;
  Field field{column, row, width, initial_text.str()};
  SetTextBackground(7);
  SetTextColor(0);
  field.Redraw();
  for (;;) {
    const KeyStroke key = ReadKeystroke();
    if (key.ch == 0 || key.ch == 8) field.Command(key.scan);
    if (IsStorable(key.ch)) field.Type(static_cast<char>(key.ch));
    field.Redraw();
    const EndingKey* ending = nullptr;
    for (const EndingKey& candidate : kEndingKeys) {
      if (candidate.key == key) ending = &candidate;
    }
    if (ending != nullptr) {
      exit_code = ending->exit_code;
      break;
    }
  }
  const Text result = UpCaseText(field.text);
  SetTextBackground(0);
  SetTextColor(0);
  return result;
}

}  // namespace doortally
