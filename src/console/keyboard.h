// The keyboard of the console and the terminal it belongs to: the keystroke
// read and ReadKey on top of it. Each read first shows the console's
// ScreenBuffer on the terminal, so what the user sees while DoorTally waits is
// always the current screen; ShowScreen shows it between reads.
#pragma once

#include <cstdint>

#include "console/terminal.h"

namespace doortally {

// The terminal that reads serve; nullptr detaches it (and clears ReadKey's
// pending scan code). Not owned.
void AttachTerminal(Terminal* terminal);

// Shows the console's screen and cursor on the attached terminal now; false
// when no terminal is attached, so nobody sees the screen.
bool ShowScreen();

// Waits for a key: its (scan code, character code) pair.
KeyStroke ReadKeystroke();
// Waits for a key: its character code; a key whose character code is 0 gives
// 0 now and its scan code at the next call.
std::uint8_t ReadKey();

}  // namespace doortally
