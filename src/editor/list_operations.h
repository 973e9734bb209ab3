// The editor's operations on the door list: rename, insert a blank door,
// delete a door, and the save of every name on leaving. Each one is a single
// batch on qtdrlist.dat under the exclusive lock, taken only after the user
// has finished typing, so no lock is held while a key is awaited. Insert and
// delete move whole records, so a door keeps its play statistics.
#pragma once

#include <cstdint>
#include <memory>

#include "doorlist/door_list_file.h"

namespace doortally {

// The name-entry pop-up for `door`; stores the new name (upper case, padded
// to 21) in the table and in the door's record, whichever key ended the field,
// and returns that key: 13, 27, 72 or 80.
std::uint8_t RenameDoor(int door, DoorNameTable& table);
// Door `door` becomes a free slot; the doors from it on move one place down
// the list with their statistics, and door 999 drops out. Bytes past door 999
// stay as they are.
void InsertDoor(int door, DoorNameTable& table);
// The doors after `door` move one place up with their statistics; door 999
// becomes a free slot. Bytes past door 999 stay as they are.
void DeleteDoor(int door, DoorNameTable& table);
// Writes every name into its record, keeping each record's statistics as they
// are in the file, releases the table and clears the screen in CurrentAttr.
void SaveDoorNames(std::unique_ptr<DoorNameTable> table);

}  // namespace doortally
