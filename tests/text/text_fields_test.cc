/*
 * Pins the exact output of the fixed-capacity strings and the padding, number and upper-casing
 * helpers by comparing it with literal values. The string tests read both the clamped view and the
 * raw storage behind it, while the helper tests mostly walk tables of input and expected text.
 */
#include "text/text_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace doortally {
namespace {

TEST(ShortStringTest, AssignmentKeepsFirstCharactersAndTheBytesBehind) {
  ShortString<5> text("ABCDEFG");
  EXPECT_EQ(text.view(), "ABCDE");
  text = "XY";
  EXPECT_EQ(text.view(), "XY");
  EXPECT_EQ(text.raw_chars()[2], 'C');  // behind the length, as stored before
  EXPECT_EQ(text.raw_length(), 2);
}

TEST(ShortStringTest, DamagedLengthReadsAsCapacityAndIsKept) {
  ShortString<3> text;
  // The stored length 200 exceeds the capacity of 3, so view() stops at three characters while
  // raw_length() still reports 200.
  text.SetRaw(200, {'a', 'b', 'c'});
  EXPECT_EQ(text.view(), "abc");
  EXPECT_EQ(text.raw_length(), 200);
}

struct PadCase {
  std::string text;
  // Cast to std::uint8_t at the call, so a case must stay within 0..255.
  int n;
  std::string expected;
};

TEST(TextFieldsTest, PadRightGivesNPlusOneCharacters) {
  const std::string long25(25, 'N');
  const std::string long255(255, 'L');
  const PadCase cases[] = {
      {"", 0, " "},
      {"AB", 2, "AB "},
      {long25, 24, long25},  // already n + 1 wide
      {long255, 255, long255},  // the blank does not fit
      {"EMPTY", 20, "EMPTY                "},
      {"7", 2, "7  "},
      {"TOO LONG", 3, "TOO LONG"},  // never cut
  };
  for (const PadCase& c : cases) {
    EXPECT_EQ(PadRight(c.text, static_cast<std::uint8_t>(c.n)).str(), c.expected)
        << "PadRight(\"" << c.text << "\", " << c.n << ")";
  }
}

TEST(TextFieldsTest, NumbersAndZeroPadding) {
  struct NumberCase {
    Text actual;
    std::string expected;
  };
  // Negative numbers gain as many zeros as a single digit does, so -5 comes out wider than the
  // nominal width.
  const NumberCase cases[] = {
      {ZeroPad3(7), "007"},     {ZeroPad3(42), "042"},      {ZeroPad3(123), "123"},
      {ZeroPad3(10), "010"},    {ZeroPad3(99), "099"},      {ZeroPad3(100), "100"},
      {ZeroPad3(1000), "1000"}, {ZeroPad3(-5), "00-5"},     {ZeroPad3(0), "000"},
      {ZeroPad2(0), "00"},      {ZeroPad2(7), "07"},        {ZeroPad2(95), "95"},
      {ZeroPad2(100), "100"},   {ZeroPad2(-5), "0-5"},      {IntToText(-32768), "-32768"},
      {IntToText(32767), "32767"}, {IntToText(-1), "-1"},   {WordToText(65535), "65535"},
      {WordToText(0), "0"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(c.actual.str(), c.expected);
  // The same 16 bits, unsigned and signed.
  EXPECT_EQ(IntToText(static_cast<std::int16_t>(std::uint16_t{65535})).str(), "-1");
}

TEST(TextFieldsTest, UpCaseTextChangesOnlyLettersAToZ) {
  EXPECT_EQ(UpCaseText("night owl 42!").str(), "NIGHT OWL 42!");
  // An off-by-one range would show here: subtracting 0x20 turns ` (0x60) into @ and { (0x7B) into
  // [.
  const std::string high = "\x81\xA4z{`@";  // ü ñ, then the neighbours of a..z
  EXPECT_EQ(UpCaseText(high).str(), "\x81\xA4Z{`@");
}

}  // namespace
}  // namespace doortally
