// A key as the PC keyboard reports it, and the pairs of the keys DoorTally
// acts on. Apart from the terminal so that code that only looks at keys (the
// decoder, the editor's navigation) does not depend on the terminal.
#pragma once

#include <cstdint>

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

}  // namespace doortally
