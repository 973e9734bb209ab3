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
  bool scan_code = false;  // a key without a character comes as 0, then its scan code
  do {
    DrawDoorGrid(view, *table);
    const bool after_zero = scan_code;
    key = ReadKey();
    scan_code = key == 0 && !after_zero;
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
        // Esc and bytes without meaning move nothing.
        view = after_zero ? MoveByScanCode(view, key) : MoveSelection(view, key);
        break;
    }
  } while (key != kKeyEsc.ch);
  SaveDoorNames(std::move(table));
}

}  // namespace doortally
