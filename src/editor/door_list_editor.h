// The /E mode: the full-screen door list editor. It creates a missing door
// list, shows 42 names at a time, moves the selection with the arrow, page,
// Home and End keys, renames, inserts and deletes the selected door, and saves
// every name when the user leaves with Esc. One editor at a time per door
// list: another is refused with error 5.
#pragma once

namespace doortally {

// Needs a terminal attached to the keyboard (AttachTerminal) and a fresh
// console; leaves the screen cleared in the last attribute drawn.
void DoorListEditor();

}  // namespace doortally
