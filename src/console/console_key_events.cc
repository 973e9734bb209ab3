#include "console/console_key_events.h"

#include <array>
#include <optional>
#include <utility>

#include "text/cp437.h"

namespace doortally {
namespace {

// Windows' virtual-key codes (winuser.h's VK_ names), and what an xterm
// sends for the same key.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 23> kSequences{{
    {0x1B, "\x1b"},      // VK_ESCAPE
    {0x21, "\x1b[5~"},   // VK_PRIOR (PgUp)
    {0x22, "\x1b[6~"},   // VK_NEXT (PgDn)
    {0x23, "\x1b[F"},    // VK_END
    {0x24, "\x1b[H"},    // VK_HOME
    {0x25, "\x1b[D"},    // VK_LEFT
    {0x26, "\x1b[A"},    // VK_UP
    {0x27, "\x1b[C"},    // VK_RIGHT
    {0x28, "\x1b[B"},    // VK_DOWN
    {0x2D, "\x1b[2~"},   // VK_INSERT
    {0x2E, "\x1b[3~"},   // VK_DELETE
    {0x70, "\x1bOP"},    // VK_F1
    {0x71, "\x1bOQ"},    // VK_F2
    {0x72, "\x1bOR"},    // VK_F3
    {0x73, "\x1bOS"},    // VK_F4
    {0x74, "\x1b[15~"},  // VK_F5
    {0x75, "\x1b[17~"},  // VK_F6
    {0x76, "\x1b[18~"},  // VK_F7
    {0x77, "\x1b[19~"},  // VK_F8
    {0x78, "\x1b[20~"},  // VK_F9
    {0x79, "\x1b[21~"},  // VK_F10
    {0x7A, "\x1b[23~"},  // VK_F11
    {0x7B, "\x1b[24~"},  // VK_F12
}};

}  // namespace

void KeyCharacters::Append(char16_t unit, std::string& into) {
  const char16_t high = std::exchange(high_surrogate_, 0);
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_surrogate_ = unit;
    return;
  }
  char32_t code_point = unit;
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    if (high == 0) return;
    code_point = 0x10000 + ((char32_t{high} - 0xD800) << 10) + (unit - 0xDC00);
  }
  if (charset_ == Charset::kUtf8) {
    AppendUtf8(into, code_point);
    return;
  }
  // ASCII, the control keys (Enter, Esc, Ctrl-C ...) among it, is the same
  // bytes in CP437.
  if (code_point < 0x80) {
    into += static_cast<char>(code_point);
  } else if (const std::optional<std::uint8_t> byte = UnicodeToCp437(code_point)) {
    into += static_cast<char>(*byte);
  }
}

std::string_view VtSequenceOfConsoleKey(std::uint16_t virtual_key) {
  for (const auto& [key, sequence] : kSequences) {
    if (key == virtual_key) return sequence;
  }
  return {};
}

}  // namespace doortally
