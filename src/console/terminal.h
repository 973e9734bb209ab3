// What DoorTally needs of a real terminal: show the console's cells, read one
// keystroke as the PC keyboard gives it, and give the terminal back as it was.
// The back end (terminal_vt.cc) is the only code that speaks terminal bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "console/charset.h"
#include "console/console.h"
#include "console/key_stroke.h"

namespace doortally {

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Brings the cells and the cursor (screen coordinates, 1-based) onto the
  // terminal, sending only what changed since the last frame, in one write.
  virtual void Show(const ScreenBuffer& screen, int cursor_column, int cursor_row) = 0;
  // Waits for the next key, keeping the screen shown meanwhile (a resize
  // redraws it). A user break throws UserBreak.
  virtual KeyStroke ReadKeystroke() = 0;

  // The terminal of standard input and output, in raw mode on the alternate
  // screen until the object is destroyed, spoken to in `charset`. Error 152
  // when there is none.
  static std::unique_ptr<Terminal> Create(Charset charset);
};

}  // namespace doortally
