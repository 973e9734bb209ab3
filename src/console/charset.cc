#include "console/charset.h"

#include <strings.h>

#include <array>
#include <string_view>

namespace doortally {
namespace {

// Stand-ins for the glyphs of bytes 0x00..0x1F, by shape: arrows and
// triangles as the ASCII marks that point the same way, blocks and boxes as
// CP437's own, the rest as the letter or mark they look most like.
constexpr std::array<std::uint8_t, 32> kControlRangeStandIns = {
    ' ',  'o', 'O',  '*', '*',  '*', '*',  0xF9,  // blank ☺ ☻ ♥ ♦ ♣ ♠ •
    0xDB, 'o', 0xDB, 'o', '+',  'd', 'd',  '*',   // ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    '>',  '<', '|',  '!', 'P',  'S', 0xDC, '|',   // ► ◄ ↕ ‼ ¶ § ▬ ↨
    '^',  'v', '>',  '<', 0xC0, '-', '^',  'v',   // ↑ ↓ → ← ∟ ↔ ▲ ▼
};

}  // namespace

std::optional<Charset> ChosenCharset(const char* setting, const char* term) {
  if (setting != nullptr && *setting != '\0') {
    if (strcasecmp(setting, "cp437") == 0) return Charset::kCp437;
    if (strcasecmp(setting, "utf-8") == 0) return Charset::kUtf8;
    return std::nullopt;
  }
  const std::string_view name = term == nullptr ? "" : term;
  const bool pc_ansi = name == "syncterm" || name == "ansi-bbs" || name == "ansi" ||
                       name.starts_with("pcansi") || name.starts_with("ansi.sys");
  return pc_ansi ? Charset::kCp437 : Charset::kUtf8;
}

std::uint8_t PrintableCp437(std::uint8_t byte) {
  if (byte < kControlRangeStandIns.size()) return kControlRangeStandIns[byte];
  return byte == 0x7F ? '^' : byte;  // ⌂, a roof
}

}  // namespace doortally
