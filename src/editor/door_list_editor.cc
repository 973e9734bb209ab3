#include "editor/door_list_editor.h"

#include <cstdint>
#include <memory>

#include "console/keyboard.h"
#include "editor/editor_screen.h"
#include "editor/list_operations.h"
#include "editor/navigation.h"
#include "windows/window_stack.h"

namespace doortally {

void DoorListEditor() {
  InitWindows();
  auto table = std::make_unique<DoorNameTable>();  // bad_alloc is error 203
  // Before anything is touched, and kept until the editor ends.
  const FolderClaim claim = ClaimDoorListForEditing();
  EnsureDoorList();
  LoadDoorNames(*table);
  ShowEditorScreen();

  EditorView view;
  std::uint8_t key = 0;
  do {
    DrawDoorGrid(view, *table);
    key = ReadKey();
    switch (key) {
      case kKeyEnter.ch:
        key = RenameDoor(view.SelectedDoor, *table);
        break;
      case kKeyIns.scan:
        InsertDoor(view.SelectedDoor, *table);
        break;
      case kKeyDel.scan:
        DeleteDoor(view.SelectedDoor, *table);
        break;
      default:
        view = MoveSelection(view, key);  // Esc and bytes without meaning move nothing
        break;
    }
  } while (key != kKeyEsc.ch);
  SaveDoorNames(std::move(table));
}

}  // namespace doortally
