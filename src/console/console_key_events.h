// Keys of a console's key events that come without a character: a console
// that ignores the VT input mode (Wine's, older Windows consoles) reports
// the arrows, the editing keys, the function keys and even Esc by their
// virtual-key code alone. They are turned into the sequences an xterm sends,
// so that the key decoder reads every console as it reads a terminal.
#pragma once

#include <cstdint>
#include <string_view>

namespace doortally {

// The sequence of the key with virtual-key code `virtual_key`; empty for a
// key DoorTally does not act on (Shift, Ctrl alone ...).
std::string_view VtSequenceOfConsoleKey(std::uint16_t virtual_key);

}  // namespace doortally
