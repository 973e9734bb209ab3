#include "play/play_recording.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "doorlist/door_list_file.h"
#include "files/break_flag.h"
#include "files/local_time.h"
#include "files/run_error.h"
#include "files/run_warnings.h"
#include "play/drop_file.h"
#include "play/history_line.h"
#include "play/play_history.h"
#include "text/cp437.h"

namespace doortally {

// Plays are dated past 2038 too: on 32-bit targets the build gives time_t 64
// bits (_TIME_BITS).
static_assert(sizeof(std::time_t) == 8, "time_t must hold 64 bits: build with _TIME_BITS=64");
namespace {

// The local time of the play, taken before the list is locked: the first
// local time loads the time zone, which a slow disk or a TZ naming a FIFO
// may hold up, and must then hold up no other node. A break that ends that
// wait leaves the time in UTC, so it ends the run.
struct PlayTime {
  std::time_t when;
  std::tm local;
};

PlayTime LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  const std::tm local = LocalTimeOf(now);
  ThrowIfBreakRequested();
  return {now, local};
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

// The time as ISO 8601 has it, to the second, with the offset from UTC,
// "2026-12-25T16:04:05+01:00". The offset is the local fields read as UTC
// less the moment: strftime's %z differs by platform (Windows gives the
// zone's name there).
std::string IsoTime(const PlayTime& time) {
  const std::tm& local = time.local;
  const std::chrono::sys_days day{std::chrono::year(local.tm_year + 1900) /
                                  std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)) /
                                  std::chrono::day(static_cast<unsigned>(local.tm_mday))};
  const long long as_utc = static_cast<long long>(day.time_since_epoch().count()) * 86400 +
                           local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
  const long long offset_minutes = (as_utc - static_cast<long long>(time.when)) / 60;
  const long long minutes = offset_minutes < 0 ? -offset_minutes : offset_minutes;
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld",
                local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                local.tm_sec, offset_minutes < 0 ? '-' : '+', minutes / 60, minutes % 60);
  return text;
}

// A stored name as the history holds it: UTF-8, its trailing blanks left out.
std::string HistoryName(std::string_view stored) {
  return Cp437ToUtf8(stored.substr(0, stored.find_last_not_of(' ') + 1));
}

bool IsShortRun(const PlayRequest& request) {
  return request.history.least_seconds > 0 && request.seconds &&
         *request.seconds < request.history.least_seconds;
}

void WarnOfShortRun(const PlayRequest& request) {
  NoteRunWarning("the caller was in the door " + std::to_string(*request.seconds) +
                 " s, less than the " + std::to_string(request.history.least_seconds) +
                 " s that a play must last (least_seconds in " + std::string(kBoardConfigName) +
                 "): the play is not counted" +
                 (request.history.path.empty() ? "" : ", and the history notes it so"));
}

// Appends the play to the history and trims it when due; a failure is kept
// for the run to end with, once its bulletins are built.
std::optional<RunError> KeepInHistory(const PlayRequest& request, const HistoryEntry& entry) {
  try {
    AppendHistoryLine(request.history, HistoryLine(entry));
    // A run that is not counted writes nothing else.
    if (entry.counted) TrimHistoryIfDue(request.history, std::string(EntryDate(entry)));
  } catch (const RunError& error) {
    return error;
  }
  return std::nullopt;
}

}  // namespace

RecordedPlay RecordPlay(int record_index, const std::string& drop_path,
                        const PlayRequest& request) {
  DoorListFile list = OpenDoorListUnlocked();
  // Records past 998 of a longer file belong to no door.
  if (record_index < 0 || record_index >= kRecordCount) Raise(kReadPastEnd);
  const PlayTime now = LocalTimeNow();
  const DropFileFacts drop = ReadDropFile(drop_path, request.caller);
  const bool counted = !IsShortRun(request);
  if (counted) {
    WarnIfPastFirstFreeDoor(list, record_index);
  } else {
    WarnOfShortRun(request);
  }
  list.Lock(LockMode::kExclusive);
  DoorRecord record = list.ReadDoorRecord(record_index);
  record.LastPlayer = drop.caller;
  if (counted) {
    StampDate(record, now.local);
    ++record.TimesPlayed;
    list.WriteDoorRecord(record_index, record);
  }
  RecordedPlay play{std::move(list), counted, std::nullopt};
  if (request.history.path.empty()) return play;
  play.history_failure = KeepInHistory(
      request,
      HistoryEntry{IsoTime(now), drop.node, record_index + 1, HistoryName(record.DoorName.view()),
                   HistoryName(record.LastPlayer.view()), request.seconds, counted});
  return play;
}

}  // namespace doortally
