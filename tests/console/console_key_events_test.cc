// The keys a console reports by virtual-key code alone: each made sequence
// decodes to the key the PC keyboard has for it.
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
      {0x1B, kKeyEsc},   {0x21, kKeyPgUp},  {0x22, kKeyPgDn},  {0x23, kKeyEnd},
      {0x24, kKeyHome},  {0x25, kKeyLeft},  {0x26, kKeyUp},    {0x27, kKeyRight},
      {0x28, kKeyDown},  {0x2D, kKeyIns},   {0x2E, kKeyDel},   {0x70, {59, 0}},
      {0x73, {62, 0}},   {0x74, {63, 0}},   {0x79, {68, 0}},   {0x7A, {133, 0}},
      {0x7B, {134, 0}},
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

}  // namespace
}  // namespace doortally
