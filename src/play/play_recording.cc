#include "play/play_recording.h"

#include <ctime>

#include "doorlist/door_list_file.h"
#include "files/break_flag.h"
#include "files/local_time.h"
#include "files/run_error.h"
#include "files/run_warnings.h"
#include "play/drop_file.h"

namespace doortally {

// Plays are dated past 2038 too: on 32-bit targets the build gives time_t 64
// bits (_TIME_BITS).
static_assert(sizeof(std::time_t) == 8, "time_t must hold 64 bits: build with _TIME_BITS=64");
namespace {

// The local time of the play, taken before the list is locked: the first
// local time loads the time zone, which a slow disk or a TZ naming a FIFO
// may hold up, and must then hold up no other node. A break that ends that
// wait leaves the time in UTC, so it ends the run.
std::tm LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalTimeOf(now);
  ThrowIfBreakRequested();
  return local;
}

void StampDate(DoorRecord& record, const std::tm& local) {
  record.LastPlayYear = static_cast<std::uint16_t>(local.tm_year + 1900);
  record.LastPlayMonth = static_cast<std::uint16_t>(local.tm_mon + 1);
  record.LastPlayDay = static_cast<std::uint16_t>(local.tm_mday);
  record.LastPlayWeekday = static_cast<std::uint16_t>(local.tm_wday);
}

// The bulletin shows the doors before the first free one only: a play of a
// door at or past it is counted where no caller sees it. Read before the
// lock, which other nodes wait for: names change only by whole-file
// replacement, and a warning read from the list as it just was is right.
void WarnIfPastFirstFreeDoor(const DoorListFile& list, int record_index) {
  const StoredDoorRecords records = list.ReadStoredDoorRecords(0, record_index + 1);
  for (std::size_t index = 0; index < records.size(); ++index) {
    if (!records[index].IsFreeSlot()) continue;
    const std::string door = std::to_string(record_index + 1);
    const std::string free = std::to_string(index + 1);
    NoteRunWarning(
        "door " + door + " lies at or past the first free door, door " + free +
        ": its play is counted but no bulletin shows it; fix: name the free doors from door " +
        free + " to door " + door +
        " with doortally /E, or give the door's batch line a door before " + free);
    return;
  }
}

}  // namespace

DoorListFile RecordPlay(int record_index, const std::string& drop_path, CallerChoice caller) {
  DoorListFile list = OpenDoorListUnlocked();
  // Records past 998 of a longer file belong to no door.
  if (record_index < 0 || record_index >= kRecordCount) Raise(kReadPastEnd);
  const std::tm now = LocalTimeNow();
  const Text player = ReadDoorSysUser(drop_path, caller);
  WarnIfPastFirstFreeDoor(list, record_index);
  list.Lock(LockMode::kExclusive);
  DoorRecord record = list.ReadDoorRecord(record_index);
  record.LastPlayer = player;
  StampDate(record, now);
  ++record.TimesPlayed;
  list.WriteDoorRecord(record_index, record);
  return list;
}

}  // namespace doortally
