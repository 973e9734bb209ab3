// Moving the editor's selection over the 999 doors: the selected door and the
// 42 doors on screen (ViewTop .. ViewBottom), moved by one key byte.
#pragma once

#include <cstdint>

#include "console/key_stroke.h"

namespace doortally {

inline constexpr int kViewSize = 42;  // doors on screen
inline constexpr int kGridRows = 14;  // doors per screen column

// Invariant: ViewBottom = ViewTop + 41, 1 <= ViewTop <= 958 and
// ViewTop <= SelectedDoor <= ViewBottom.
struct EditorView {
  int SelectedDoor = 1;
  int ViewTop = 1;
  int ViewBottom = kViewSize;
  friend bool operator==(const EditorView&, const EditorView&) = default;
};

// The view after this key; a byte that moves nothing gives the view unchanged.
EditorView MoveSelection(EditorView view, std::uint8_t key);

// The view after a key that has no character, by its scan code: as
// MoveSelection, and Home and End go to the first and the last door. Their
// scan codes are also the codes of the letters G and O, which move nothing.
EditorView MoveByScanCode(EditorView view, std::uint8_t scan);

}  // namespace doortally
