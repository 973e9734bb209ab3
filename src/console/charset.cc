#include "console/charset.h"

#include <array>
#include <string_view>

namespace doortally {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Stand-ins for the glyphs of bytes 0x00..0x1F, by shape: arrows and
// triangles as the ASCII marks that point the same way, blocks and boxes as
// CP437's own, the rest as the letter or mark they look most like.
constexpr std::array<std::uint8_t, 32> kControlRangeStandIns = {
    ' ',  'o',  'O',  '*',  '*',  '*',  '*',  0xF9,  // blank ☺ ☻ ♥ ♦ ♣ ♠ •
    0xDB, 'o',  0xDB, 'o',  '+',  'd',  'd',  '*',   // ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼
    '>',  '<',  '|',  '!',  'P',  'S',  0xDC, '|',   // ► ◄ ↕ ‼ ¶ § ▬ ↨
    '^',  'v',  '>',  '<',  0xC0, '-',  '^',  'v',   // ↑ ↓ → ← ∟ ↔ ▲ ▼
};

}  // namespace

std::optional<Charset> ChosenCharset(const char* setting, const char* term) {
  if (setting != nullptr && *setting != '\0') {
    if (SameIgnoringCase(setting, "cp437")) return Charset::kCp437;
    if (SameIgnoringCase(setting, "utf-8")) return Charset::kUtf8;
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
