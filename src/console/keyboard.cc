#include "console/keyboard.h"

#include <optional>

#include "files/run_error.h"

namespace doortally {
namespace {

struct KeyboardState {
  Terminal* terminal = nullptr;        // where keys come from and the screen goes
  std::optional<std::uint8_t> pending_scan;  // ReadKey's second byte of a key
};

KeyboardState keyboard;

}  // namespace

void AttachTerminal(Terminal* terminal) { keyboard = KeyboardState{terminal, std::nullopt}; }

bool ShowScreen() {
  if (keyboard.terminal == nullptr) return false;
  const ConsoleState& console = Console();
  keyboard.terminal->Show(console.screen, console.window.left + console.cursor_x - 1,
                          console.window.top + console.cursor_y - 1);
  return true;
}

KeyStroke ReadKeystroke() {
  if (!ShowScreen()) Raise(kDriveNotReady);  // no console to read
  return keyboard.terminal->ReadKeystroke();
}

std::uint8_t ReadKey() {
  if (keyboard.pending_scan) {
    const std::uint8_t scan = *keyboard.pending_scan;
    keyboard.pending_scan.reset();
    return scan;
  }
  const KeyStroke key = ReadKeystroke();
  if (key.ch == 0) keyboard.pending_scan = key.scan;
  return key.ch;
}

}  // namespace doortally
