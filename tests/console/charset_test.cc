// Choosing the terminal's charset, and what a PC-ANSI terminal is sent for
// glyphs it would take as controls.
#include "console/charset.h"

#include <gtest/gtest.h>

#include <optional>

namespace doortally {
namespace {

TEST(CharsetTest, TheSettingChoosesElseTerm) {
  struct Case {
    const char* setting;
    const char* term;
    std::optional<Charset> chosen;
  };
  const Case cases[] = {
      {nullptr, "syncterm", Charset::kCp437},
      {nullptr, "ansi-bbs", Charset::kCp437},
      {nullptr, "ansi", Charset::kCp437},
      {nullptr, "pcansi-25", Charset::kCp437},
      {nullptr, "ansi.sysk", Charset::kCp437},
      {"", "pcansi", Charset::kCp437},  // empty is unset
      {nullptr, "xterm-256color", Charset::kUtf8},
      {nullptr, "ansi-m", Charset::kUtf8},
      {nullptr, "screen", Charset::kUtf8},
      {nullptr, "linux", Charset::kUtf8},
      {nullptr, nullptr, Charset::kUtf8},
      {"cp437", "xterm", Charset::kCp437},
      {"CP437", nullptr, Charset::kCp437},
      {"utf-8", "syncterm", Charset::kUtf8},
      {"UTF-8", "ansi", Charset::kUtf8},
      {"utf8", "ansi", std::nullopt},
      {"437", "xterm", std::nullopt},
      {"latin1", "xterm", std::nullopt},
      {" cp437", "xterm", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChosenCharset(c.setting, c.term), c.chosen)
        << (c.setting ? c.setting : "(unset)") << " " << (c.term ? c.term : "(unset)");
  }
}

TEST(CharsetTest, EveryByteHasAPrintableForm) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::uint8_t shown = PrintableCp437(static_cast<std::uint8_t>(byte));
    EXPECT_TRUE(shown >= 0x20 && shown != 0x7F) << byte;
    if (byte >= 0x20 && byte != 0x7F) {
      EXPECT_EQ(shown, byte);  // the rest as they are
    }
  }
  // The editor's key help draws with these.
  EXPECT_EQ(PrintableCp437(0x18), '^');
  EXPECT_EQ(PrintableCp437(0x19), 'v');
  EXPECT_EQ(PrintableCp437(0x11), '<');
  EXPECT_EQ(PrintableCp437(0x10), '>');
}

}  // namespace
}  // namespace doortally
