// Recording one play of a door: the caller's name from the drop file, today's
// local date and one more on the counter, written back under the exclusive
// lock so that plays on other nodes at the same moment are all counted; and,
// where the board keeps a history, the play's line appended to it under the
// same lock.
#pragma once

#include <optional>
#include <string>

#include "config/board_config.h"
#include "doorlist/door_list_file.h"
#include "files/run_error.h"
#include "play/drop_file.h"

namespace doortally {

// What a play is told besides its door and drop file.
struct PlayRequest {
  CallerChoice caller = CallerChoice::kBoardDefault;
  std::optional<long long> seconds;  // how long the caller was in the door, when the wrapper says
  HistorySettings history;           // doortally.ini's [history]
};

struct RecordedPlay {
  // Still open and locked, so the bulletin's read can follow in the same
  // batch; dropped, it is just closed.
  DoorListFile list;
  // False for a run shorter than the board counts: the list is as it was,
  // so no bulletin needs to be built.
  bool counted = true;
  // The history's append or trim that failed after the count was written:
  // the run ends with it once the bulletins are built.
  std::optional<RunError> history_failure;
};

// `record_index` is the door number minus 1; a door outside 1..999 is error
// 100 before the drop file is looked at, and a missing door list error 2.
// The drop file is read before the lock is taken, so however large it is,
// no other node waits for it. The door's name is written back exactly as
// read. `drop_path` is the drop file or its folder (ReadDropFile).
//
// A run that lasted less than the history's least_seconds (when the wrapper
// says how long it lasted) changes nothing in the list and notes a warning.
// With a history kept, the play's line is appended after the count, and the
// history trimmed when that is due (for a counted play only), all in the
// same exclusive lock.
RecordedPlay RecordPlay(int record_index, const std::string& drop_path,
                        const PlayRequest& request = {});

}  // namespace doortally
