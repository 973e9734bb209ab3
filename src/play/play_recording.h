// Recording one play of a door: the caller's name from the drop file, today's
// local date and one more on the counter, written back under the exclusive
// lock so that plays on other nodes at the same moment are all counted.
#pragma once

#include <string>

#include "doorlist/door_list_file.h"
#include "play/drop_file.h"

namespace doortally {

// `record_index` is the door number minus 1; a door outside 1..999 is error
// 100 before the drop file is looked at, and a missing door list error 2.
// The drop file is read before the lock is taken, so however large it is,
// no other node waits for it. The door's name is written back exactly as
// read. `drop_path` is the drop file or its folder (ReadDoorSysUser).
// Returns the door list still open and locked, so the bulletin's read
// can follow in the same batch; dropped, it is just closed.
DoorListFile RecordPlay(int record_index, const std::string& drop_path,
                        CallerChoice caller = CallerChoice::kBoardDefault);

}  // namespace doortally
