#include "doorlist/statistics_reset.h"

#include <vector>

#include "doorlist/door_list_file.h"
#include "files/run_error.h"

namespace doortally {

void ClearStatistics() {
  DoorListFile list = OpenDoorList(LockMode::kExclusive);
  list.KeepBackup();
  std::vector<DoorRecord> records = list.ReadDoorRecords(0, kRecordCount);
  for (DoorRecord& record : records) {
    record.TimesPlayed = 0;
    record.LastPlayYear = record.LastPlayMonth = record.LastPlayDay = 0;
    record.LastPlayWeekday = 0;
    // Length 0 only: the former player's characters stay behind it.
    record.LastPlayer.SetRaw(0, record.LastPlayer.raw_chars());
  }
  // Moved into place whole, as an insert is: a run killed at any moment
  // leaves the list as it was or wholly reset.
  list.ReplaceDoorRecords(records);
  if (records.size() < static_cast<std::size_t>(kRecordCount)) Raise(kReadPastEnd);
  list.CloseDoorList();
}

}  // namespace doortally
