// The /I mode: the board's own door names put into the door list's free
// doors, so the list and the board's batch lines start out agreeing. The
// board's file is read whole first, so a file that cannot be read leaves the
// list untouched; then every name goes in under one exclusive lock, in one
// write, while plays on other nodes wait only for that batch.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doorlist/door_record.h"

namespace doortally {

// Exit statuses of an import that stopped short (sysexits.h numbers; no row
// of the error table fits them).
inline constexpr int kUnknownDoorFile = 64;  // EX_USAGE: a file name of no known board
inline constexpr int kDamagedDoorFile = 65;  // EX_DATAERR: the board's file makes no sense
inline constexpr int kNoFreeDoorLeft = 75;   // EX_TEMPFAIL: free doors, then run it again

struct ImportError {
  int exit_code;
  std::string message;  // the error line's text
};

// A board's name as the editor stores a typed one: UTF-8 taken into CP437
// (as a caller's name is), letters in capitals, control characters as
// blanks, no blanks around it, cut to 25 and padded to 21. Empty when the
// name is blank.
DoorNameText StoredDoorName(std::string_view name);

struct ImportedDoor {
  int door;  // 1..999
  DoorNameText name;
};

struct DoorImport {
  std::vector<ImportedDoor> placed;     // in the file's order
  std::vector<DoorNameText> no_room;    // no free door was left for these
  std::vector<DoorNameText> free_mark;  // these hold EMPTY, so they would stay free doors
};

// Puts each stored name that the list does not already have (trailing blanks
// aside) into the next free door, first to last, in one batch.
DoorImport PlaceDoorNames(const std::vector<DoorNameText>& names);

// Reads the board's file `path`, its format told by its name, and places its
// names. ImportError for a name of no known board or a damaged file, before
// the list is opened; the file layer's error when it cannot be read.
DoorImport ImportDoorNames(const std::string& path);

// The lines that show the sysop what was done, for the board's batch lines:
// "door N: NAME" for each name put in, then "not imported: NAME (why)", the
// names in UTF-8.
std::vector<std::string> ImportReportLines(const DoorImport& import);
// The error for names left out: kNoFreeDoorLeft when any found no free door,
// else kDamagedDoorFile when any holds EMPTY; nothing when all went in.
std::optional<ImportError> ImportShortfall(const DoorImport& import);

}  // namespace doortally
