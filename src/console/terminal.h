// What DoorTally needs of a real terminal: show the console's cells, read one
// keystroke as the PC keyboard gives it, and give the terminal back as it was.
// The back end (terminal_vt.cc) is the only code that speaks terminal bytes.
#pragma once

#include <cstdint>
#include <memory>

#include "console/charset.h"
#include "console/console.h"

namespace doortally {

// A key as the PC keyboard reports it: scan code and character code.
struct KeyStroke {
  std::uint8_t scan = 0;
  std::uint8_t ch = 0;
  friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// The PC keyboard's pairs for the keys DoorTally acts on. ReadKey hands Enter
// and Esc over as their character codes, the others as their scan codes.
inline constexpr KeyStroke kKeyEsc{1, 27};
inline constexpr KeyStroke kKeyBackspace{14, 8};
inline constexpr KeyStroke kKeyEnter{28, 13};
inline constexpr KeyStroke kKeyHome{71, 0};
inline constexpr KeyStroke kKeyUp{72, 0};
inline constexpr KeyStroke kKeyPgUp{73, 0};
inline constexpr KeyStroke kKeyLeft{75, 0};
inline constexpr KeyStroke kKeyRight{77, 0};
inline constexpr KeyStroke kKeyEnd{79, 0};
inline constexpr KeyStroke kKeyDown{80, 0};
inline constexpr KeyStroke kKeyPgDn{81, 0};
inline constexpr KeyStroke kKeyIns{82, 0};
inline constexpr KeyStroke kKeyDel{83, 0};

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
