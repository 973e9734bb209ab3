// The door list editor's screen: its constant background image (logo, titles,
// rules, column separators and key help) and the grid of 42 door names with
// the selected door's number. The image is the ScreenBuffer's layout: 25 rows
// of 80 (character, attribute) cells. Drawing uses the console's x-first,
// 1-based screen coordinates.
#pragma once

#include "console/console.h"
#include "doorlist/door_list_file.h"
#include "editor/navigation.h"

namespace doortally {

// Built once from the layout tables in editor_screen.cc.
const ScreenBuffer& EditorScreenImage();
// Copies the image over the whole screen; cursor and CurrentAttr stay.
void ShowEditorScreen();
// The selected door's number at row 10 and the names of the view in three
// columns of 14, the selected one black on light grey, free slots yellow.
void DrawDoorGrid(const EditorView& view, const DoorNameTable& table);

}  // namespace doortally
