#include "editor/navigation.h"

#include <gtest/gtest.h>

namespace doortally {
namespace {

// Selected door, view top; the bottom is always top + 41.
EditorView V(int selected, int top) { return {selected, top, top + 41}; }

TEST(NavigationTest, MovesByKeyByte) {
  struct Case {
    EditorView start;
    std::uint8_t key;
    EditorView end;
  };
  const Case cases[] = {
      // Down and Up: a step of one, scrolling by one at the view's ends.
      {V(1, 1), kKeyDown.scan, V(2, 1)},
      {V(42, 1), kKeyDown.scan, V(43, 2)},
      {V(998, 958), kKeyDown.scan, V(999, 958)},  // onto the last door
      {V(999, 958), kKeyDown.scan, V(999, 958)},
      {V(2, 1), kKeyUp.scan, V(1, 1)},
      {V(43, 43), kKeyUp.scan, V(42, 42)},
      {V(1, 1), kKeyUp.scan, V(1, 1)},
      // Right and Left: one grid column; the view follows only when left behind.
      {V(990, 958), kKeyRight.scan, V(999, 958)},
      {V(980, 939), kKeyRight.scan, V(994, 953)},
      {V(30, 1), kKeyRight.scan, V(44, 15)},
      {V(20, 1), kKeyRight.scan, V(34, 1)},
      {V(985, 944), kKeyRight.scan, V(999, 958)},  // exactly 999: clamped view
      {V(10, 1), kKeyLeft.scan, V(1, 1)},
      {V(20, 1), kKeyLeft.scan, V(6, 1)},
      {V(50, 40), kKeyLeft.scan, V(36, 26)},
      {V(20, 10), kKeyLeft.scan, V(6, 1)},  // view would pass door 1
      {V(15, 1), kKeyLeft.scan, V(1, 1)},
      // PgDn and PgUp: the selection and the view move together.
      {V(1, 1), kKeyPgDn.scan, V(43, 43)},
      {V(950, 930), kKeyPgDn.scan, V(992, 958)},
      {V(960, 930), kKeyPgDn.scan, V(999, 958)},
      {V(957, 950), kKeyPgDn.scan, V(999, 958)},
      {V(999, 958), kKeyPgUp.scan, V(957, 916)},
      {V(30, 1), kKeyPgUp.scan, V(1, 1)},
      {V(50, 20), kKeyPgUp.scan, V(8, 1)},
      {V(43, 43), kKeyPgUp.scan, V(1, 1)},
      // Only the byte counts: capitals act like the keys that share it.
      {V(1, 1), 'P', V(2, 1)},
      {V(2, 1), 'H', V(1, 1)},
      {V(1, 1), 'M', V(15, 1)},
      {V(15, 1), 'K', V(1, 1)},
      {V(1, 1), 'Q', V(43, 43)},
      {V(43, 43), 'I', V(1, 1)},
      // Bytes with no move.
      {V(500, 480), 0, V(500, 480)},
      {V(500, 480), 'p', V(500, 480)},
      {V(500, 480), kKeyEsc.ch, V(500, 480)},
      {V(500, 480), kKeyEnter.ch, V(500, 480)},
      {V(500, 480), kKeyIns.scan, V(500, 480)},
      {V(500, 480), 59, V(500, 480)},  // F1's scan code
  };
  for (const Case& c : cases) {
    const EditorView end = MoveSelection(c.start, c.key);
    EXPECT_EQ(end, c.end) << "from " << c.start.SelectedDoor << " (" << c.start.ViewTop << ".."
                          << c.start.ViewBottom << ") key " << int{c.key} << ": got "
                          << end.SelectedDoor << " (" << end.ViewTop << ".." << end.ViewBottom
                          << ")";
  }
}

// Home and End come from the keyboard as scan codes only; the letters G and O
// share those codes and, as typed bytes, move nothing.
TEST(NavigationTest, HomeAndEndGoToTheFirstAndTheLastDoor) {
  struct Case {
    EditorView start;
    std::uint8_t scan;
    EditorView end;
  };
  const Case cases[] = {
      {V(500, 480), kKeyHome.scan, V(1, 1)},
      {V(30, 1), kKeyHome.scan, V(1, 1)},  // the first page shown, not only door 1
      {V(1, 1), kKeyHome.scan, V(1, 1)},
      {V(500, 480), kKeyEnd.scan, V(999, 958)},
      {V(980, 958), kKeyEnd.scan, V(999, 958)},
      {V(999, 958), kKeyEnd.scan, V(999, 958)},
      {V(500, 480), kKeyDown.scan, V(501, 480)},  // the other keys as by their byte
      {V(500, 480), kKeyPgUp.scan, V(458, 438)},
      {V(500, 480), 59, V(500, 480)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MoveByScanCode(c.start, c.scan), c.end)
        << "from " << c.start.SelectedDoor << " scan " << int{c.scan};
  }
  EXPECT_EQ(MoveSelection(V(500, 480), 'G'), V(500, 480));
  EXPECT_EQ(MoveSelection(V(500, 480), 'O'), V(500, 480));
}

// Every key from every reachable kind of state keeps the view's invariant.
TEST(NavigationTest, EveryMoveKeepsTheInvariant) {
  const std::uint8_t keys[] = {kKeyDown.scan, kKeyUp.scan, kKeyRight.scan, kKeyLeft.scan, kKeyPgDn.scan, kKeyPgUp.scan};
  for (int top = 1; top <= 958; ++top) {
    for (int selected = top; selected <= top + 41; ++selected) {
      for (std::uint8_t key : keys) {
        const EditorView v = MoveSelection(V(selected, top), key);
        ASSERT_EQ(v.ViewBottom, v.ViewTop + 41);
        ASSERT_GE(v.ViewTop, 1);
        ASSERT_LE(v.ViewTop, 958);
        ASSERT_GE(v.SelectedDoor, v.ViewTop) << selected << " " << top << " " << int{key};
        ASSERT_LE(v.SelectedDoor, v.ViewBottom) << selected << " " << top << " " << int{key};
      }
    }
  }
}

}  // namespace
}  // namespace doortally
