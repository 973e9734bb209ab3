// The CP437 table: every glyph leads back to its byte, and the upper half
// agrees with the system's own converter.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "test_files.h"

namespace doortally {
namespace {

TEST(Cp437Test, EveryGlyphLeadsBackToItsByte) {
  // Byte 0 shows as a blank, the glyph of 0x20, so it has no way back.
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t glyph = Cp437ToUnicode(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(UnicodeToCp437(glyph), byte)
        << std::hex << byte << " U+" << static_cast<std::uint32_t>(glyph);
  }
  EXPECT_EQ(Cp437ToUnicode(0), U' ');
  EXPECT_EQ(Cp437ToUtf8("\x01\x10\x11\x18\x19\x7f"), "☺►◄↑↓⌂");
}

TEST(Cp437Test, UpperHalfAgreesWithIconv) {
  testing::ScopedTempDir dir;
  std::string upper;
  for (int byte = 0x80; byte < 0x100; ++byte) upper += static_cast<char>(byte);
  testing::WriteFileBytes("upper.bin", upper);
  FILE* pipe = popen("iconv -f CP437 -t UTF-8 upper.bin 2>/dev/null", "r");
  ASSERT_NE(pipe, nullptr);
  std::string converted;
  char buffer[512];
  for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    converted.append(buffer, got);
  if (pclose(pipe) != 0) GTEST_SKIP() << "iconv with CP437 is not available";
  ASSERT_EQ(converted, Cp437ToUtf8(upper));
}

}  // namespace
}  // namespace doortally
