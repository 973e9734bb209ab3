// What the play history says over a period: per door and per caller the
// counted plays and the seconds spent, and the latest plays. Read by every
// output that shows the history (the further bulletins, their web pages,
// /L) inside the one locked read of the door list that a play's outputs
// share: the history is appended under the list's exclusive lock, so the
// list and the history read under its shared lock agree.
//
// A play's cost must not grow with the history's length: period counts come
// from a summary beside the history of the days before today, made by the
// first reader of each day (atomically; two that make it at once make the
// same), plus the lines appended since. A history replaced by its trim is
// another file, so its summary is made anew.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "config/board_config.h"
#include "play/history_line.h"

namespace doortally {

struct PlayTotals {
  long long plays = 0;    // counted plays
  long long seconds = 0;  // the seconds of those that said how long they took
};

struct DoorPeriod {
  PlayTotals totals;
  std::map<std::string, PlayTotals> by_caller;  // caller (UTF-8) -> their plays of the door
  std::string last_time;  // the latest counted play's time in the period, "" for none
};

// The counted plays of the last `days` local days, today included; `days`
// 0 is the whole history.
struct PeriodStats {
  int days = 0;
  std::map<int, DoorPeriod> doors;  // door number -> its plays; doors not played are absent
};

// Local dates as "YYYY-MM-DD".
using LocalDate = std::string;

// The period stats for every length in `days` (each as PeriodStats), read
// once. Nothing (all zero) while the history is off or empty.
std::vector<PeriodStats> ReadPeriodStats(const HistorySettings& history,
                                         const std::vector<int>& days, const LocalDate& today);

// The latest `count` counted plays, newest first, read from the history's
// end (its cost does not grow with the history's length).
std::vector<HistoryEntry> ReadRecentPlays(const HistorySettings& history, int count);

}  // namespace doortally
