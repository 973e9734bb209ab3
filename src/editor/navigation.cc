#include "editor/navigation.h"

#include "doorlist/door_record.h"

namespace doortally {
namespace {

constexpr int kLastDoor = kRecordCount;
constexpr int kLastTop = kLastDoor - kViewSize + 1;  // 958

EditorView FirstPage() { return {1, 1, kViewSize}; }
EditorView LastPage() { return {kLastDoor, kLastTop, kLastDoor}; }

// Down and Up: one door, scrolling the view by one when the selection leaves it.
EditorView Step(EditorView v, int delta) {
  const int s = v.SelectedDoor + delta;
  if (s < 1 || s > kLastDoor) return v;
  v.SelectedDoor = s;
  if (s > v.ViewBottom || s < v.ViewTop) {
    v.ViewTop += delta;
    v.ViewBottom += delta;
  }
  return v;
}

// Right and Left: one grid column. The view moves only when the selection
// leaves it, and then by a column, or to the end of the list.
EditorView GridColumn(EditorView v, int delta) {
  const int s = v.SelectedDoor + delta;
  if (s > kLastDoor) return LastPage();
  if (s < 1) return FirstPage();
  v.SelectedDoor = s;
  if (delta > 0 && s > v.ViewBottom) {
    if (v.ViewBottom + delta > kLastDoor) return {s, kLastTop, kLastDoor};
    v.ViewTop += delta;
    v.ViewBottom += delta;
  } else if (delta < 0 && s < v.ViewTop) {
    if (v.ViewTop + delta < 1) return {s, 1, kViewSize};
    v.ViewTop += delta;
    v.ViewBottom += delta;
  }
  return v;
}

// PgDn and PgUp: the selection and the view always move together.
EditorView Page(EditorView v, int delta) {
  const int s = v.SelectedDoor + delta;
  if (s > kLastDoor) return LastPage();
  if (s < 1) return FirstPage();
  v.SelectedDoor = s;
  if (v.ViewBottom + delta > kLastDoor) return {s, kLastTop, kLastDoor};
  if (v.ViewTop + delta < 1) return {s, 1, kViewSize};
  v.ViewTop += delta;
  v.ViewBottom += delta;
  return v;
}

}  // namespace

EditorView MoveSelection(EditorView view, std::uint8_t key) {
  switch (key) {
    case kKeyDown.scan:
      return Step(view, 1);
    case kKeyUp.scan:
      return Step(view, -1);
    case kKeyRight.scan:
      return GridColumn(view, kGridRows);
    case kKeyLeft.scan:
      return GridColumn(view, -kGridRows);
    case kKeyPgDn.scan:
      return Page(view, kViewSize);
    case kKeyPgUp.scan:
      return Page(view, -kViewSize);
    default:
      return view;
  }
}

EditorView MoveByScanCode(EditorView view, std::uint8_t scan) {
  switch (scan) {
    case kKeyHome.scan:
      return FirstPage();
    case kKeyEnd.scan:
      return LastPage();
    default:
      return MoveSelection(view, scan);
  }
}

}  // namespace doortally
