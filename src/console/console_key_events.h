// The keys of a console's key events as the bytes a terminal sends, so
// that the key decoder reads every console as it reads a terminal. A key's
// character comes as UTF-16 and is made the charset's bytes. A key without
// one: a console that ignores the VT input mode (Wine's, older Windows
// consoles) reports the arrows, the editing keys, the function keys and
// even Esc by their virtual-key code alone, which gets the sequence an
// xterm sends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/charset.h"

namespace doortally {

// The characters of key events, one UTF-16 unit each; the two halves of a
// surrogate pair come in two events.
class KeyCharacters {
 public:
  explicit KeyCharacters(Charset charset) : charset_(charset) {}

  // Appends the bytes of `unit` in the charset: UTF-8, or CP437, where a
  // character it lacks is dropped; a half of a pair waits for the other, and
  // a half without its other is dropped.
  void Append(char16_t unit, std::string& into);

 private:
  Charset charset_;
  char16_t high_surrogate_ = 0;  // the first half of a pair, until the second
};

// The sequence of the key with virtual-key code `virtual_key`; empty for a
// key DoorTally does not act on (Shift, Ctrl alone ...).
std::string_view VtSequenceOfConsoleKey(std::uint16_t virtual_key);

}  // namespace doortally
