// A console's key events as a terminal's bytes: the characters in the
// charset, surrogate pairs joined, and the keys it reports by virtual-key
// code alone, whose made sequences decode to the PC keyboard's keys.
#include "console/console_key_events.h"

#include <gtest/gtest.h>

#include "console/key_decoder.h"

namespace doortally {
namespace {

TEST(ConsoleKeyEventsTest, EachKeyDecodesToItsPcKey) {
  const struct {
    std::uint16_t virtual_key;
    KeyStroke key;
  } kCases[] = {
      {0x1B, kKeyEsc},  {0x21, kKeyPgUp}, {0x22, kKeyPgDn},  {0x23, kKeyEnd},  {0x24, kKeyHome},
      {0x25, kKeyLeft}, {0x26, kKeyUp},   {0x27, kKeyRight}, {0x28, kKeyDown}, {0x2D, kKeyIns},
      {0x2E, kKeyDel},  {0x70, {59, 0}},  {0x73, {62, 0}},   {0x74, {63, 0}},  {0x79, {68, 0}},
      {0x7A, {133, 0}}, {0x7B, {134, 0}},
  };
  for (const auto& c : kCases) {
    const std::string_view sequence = VtSequenceOfConsoleKey(c.virtual_key);
    // Settled as a reader does after its wait: a lone Esc is the Esc key.
    const DecodeResult decoded = DecodeKey(sequence, false);
    EXPECT_EQ(decoded.status, DecodeStatus::kKey) << c.virtual_key;
    EXPECT_EQ(decoded.key, c.key) << c.virtual_key;
    EXPECT_EQ(decoded.length, sequence.size()) << c.virtual_key;
  }
}

TEST(ConsoleKeyEventsTest, KeysNotActedOnGiveNothing) {
  // Shift, Ctrl, Alt, Caps Lock, the Windows key.
  for (std::uint16_t virtual_key : {0x10, 0x11, 0x12, 0x14, 0x5B}) {
    EXPECT_TRUE(VtSequenceOfConsoleKey(virtual_key).empty()) << virtual_key;
  }
}

// The bytes that `units`, one key event each, give in `charset`.
std::string BytesOf(std::u16string_view units, Charset charset) {
  KeyCharacters characters(charset);
  std::string bytes;
  for (char16_t unit : units) characters.Append(unit, bytes);
  return bytes;
}

TEST(ConsoleKeyEventsTest, CharactersInEachCharset) {
  const struct {
    std::u16string_view units;
    std::string utf8;
    std::string cp437;
  } kCases[] = {
      {u"a\r\x1b\x03\b", "a\r\x1b\x03\b", "a\r\x1b\x03\b"},   // ASCII and control keys
      {u"\u00e9\u2591", "\xc3\xa9\xe2\x96\x91", "\x82\xb0"},  // é ░
      {u"\u20ac", "\xe2\x82\xac", ""},                        // € is not in CP437
      {u"\xd83d\xde00x", "\xf0\x9f\x98\x80x", "x"},           // a pair: U+1F600
      {u"\xde00x", "x", "x"},                                 // a low half alone
      {u"\xd83dx", "x", "x"},                                 // a high half alone
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(BytesOf(c.units, Charset::kUtf8), c.utf8);
    EXPECT_EQ(BytesOf(c.units, Charset::kCp437), c.cp437);
  }
}

}  // namespace
}  // namespace doortally
