#include "editor/list_operations.h"

#include <algorithm>
#include <vector>

#include "console/console.h"
#include "editor/edit_field.h"
#include "files/run_error.h"
#include "text/text_fields.h"
#include "windows/window_stack.h"

namespace doortally {
namespace {

constexpr int kNameFieldWidth = 25;

// Records [first, last) of `from`, appended whole: the bytes behind their
// names travel with them.
void AppendRecords(std::vector<DoorRecord>& to, const std::vector<DoorRecord>& from,
                   std::size_t first, std::size_t last) {
  for (std::size_t i = first; i < last; ++i) to.push_back(from[i]);
}

// One batch that moves records: the doors' records are read, `shift` builds
// the moved list from them and record door - 1, and the result is written
// beside the list and moved over it, so a failure or a kill leaves the old
// list whole, never a record present twice. Only the 999 doors move: what the
// file holds past them (a fragment, more records) is kept byte for byte.
template <typename Shift>
void MoveRecords(int door, Shift shift) {
  DoorListFile list = OpenDoorList(LockMode::kExclusive);
  const int count = std::min(list.DoorRecordCount(), kRecordCount);
  // A door past the end: the list was shortened while the editor ran. Refused
  // rather than leaving a gap of made-up records.
  if (door < 1 || door > count) Raise(kReadPastEnd);
  list.KeepBackup();
  const std::vector<DoorRecord> records = list.ReadDoorRecords(0, count);
  std::vector<DoorRecord> moved;
  moved.reserve(records.size());
  shift(records, static_cast<std::size_t>(door - 1), moved);
  list.ReplaceDoorRecords(moved);
  list.CloseDoorList();
}

}  // namespace

std::uint8_t RenameDoor(int door, DoorNameTable& table) {
  const std::uint8_t frame = MakeAttr(15, 1);
  OpenWindow({.row = 5,
              .col = 5,
              .height = 3,
              .width = 70,
              .window_attr = frame,
              .frame_attr = frame,
              .style = 2,
              .shadow_attr = 0x00,
              .shadow_code = 2});
  WindowTitle(2, 0x1F, "ENTER DOOR NAME");
  WindowTitle(5, 0x1F, "[e.g. GALAXY OF CRAGS]");
  std::uint8_t exit_code = 0;
  const Text typed = EditField(1, 1, kNameFieldWidth, Text(table[door]), exit_code);
  CloseWindow();

  table[door] = typed;  // cut to 25
  table[door] = PadRight(table[door].view(), 20);

  DoorListFile list = OpenDoorList(LockMode::kExclusive);
  DoorRecord record = list.ReadDoorRecord(door - 1);
  // Length and characters only: the bytes behind the new name stay as read.
  record.DoorName.Assign(table[door].view());
  list.WriteDoorRecord(door - 1, record);
  list.CloseDoorList();
  return exit_code;
}

void InsertDoor(int door, DoorNameTable& table) {
  // Records door - 1 .. N - 2 move one place towards the end; the last drops out.
  MoveRecords(door, [](const std::vector<DoorRecord>& records, std::size_t at,
                       std::vector<DoorRecord>& moved) {
    AppendRecords(moved, records, 0, at);
    moved.push_back(BlankDoorRecord());
    AppendRecords(moved, records, at, records.size() - 1);
  });
  for (int k = kRecordCount - 1; k >= door; --k) table[k + 1] = table[k];
  table[door] = BlankDoorName();
}

void DeleteDoor(int door, DoorNameTable& table) {
  // Records door .. N - 1 move one place towards the start; the last is blank.
  MoveRecords(door, [](const std::vector<DoorRecord>& records, std::size_t at,
                       std::vector<DoorRecord>& moved) {
    AppendRecords(moved, records, 0, at);
    AppendRecords(moved, records, at + 1, records.size());
    moved.push_back(BlankDoorRecord());
  });
  for (int k = door; k < kRecordCount; ++k) table[k] = table[k + 1];
  table[kRecordCount] = BlankDoorName();
}

void SaveDoorNames(std::unique_ptr<DoorNameTable> table) {
  DoorListFile list = OpenDoorList(LockMode::kExclusive);
  // Read under the same lock as the write, so plays that other nodes stored
  // while the editor ran keep their statistics.
  std::vector<DoorRecord> records = list.ReadDoorRecords(0, kRecordCount);
  for (std::size_t i = 0; i < records.size(); ++i) {
    // The entry whole, as it was loaded or renamed: a name the editor did not
    // touch goes back byte for byte, a damaged length byte included.
    records[i].DoorName = (*table)[static_cast<int>(i) + 1];
  }
  list.WriteDoorRecords(0, records);
  // A list shortened meanwhile: the names it still holds are written, then
  // the first missing record is reported.
  if (records.size() < static_cast<std::size_t>(kRecordCount)) Raise(kReadPastEnd);
  list.CloseDoorList();
  table.reset();
  ClearScreen();
}

}  // namespace doortally
