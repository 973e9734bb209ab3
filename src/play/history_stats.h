// What the play history says over a period: per door and per caller the
// counted plays and the seconds spent, and the latest plays. Read by every
// output that shows the history (the further bulletins, their web pages,
// /L) inside the one locked read of the door list that a play's outputs
// share: the history is appended under the list's exclusive lock, so the
// list and the history read under its shared lock agree.
//
// A play's cost must not grow with the history's length: period counts come
// from a summary beside the history (history_summary.h) of its lines up to
// an offset, made by the first reader of each day (atomically, in a writer
// turn of its own: a second reader meanwhile just uses what it computed),
// plus the lines appended since. A history replaced by its trim is another
// file, so its all-time totals are counted anew.
#pragma once

#include <climits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "config/board_config.h"
#include "play/history_line.h"
#include "play/local_date.h"

namespace doortally {

struct PlayTotals {
  long long plays = 0;    // counted plays
  long long seconds = 0;  // the seconds of those that said how long they took
  bool operator==(const PlayTotals&) const = default;
};

// Totals stop here, whatever the history holds (node accounts may write it):
// a sum of one total for each of 1024 doors or callers still fits a long
// long, so that the outputs may add a caller's doors up without a check.
inline constexpr long long kMostTotal = LLONG_MAX / 1024;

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

// The summary's name: the history's with this added.
inline constexpr std::string_view kSummarySuffix = ".sum";

// Whether a read gives each door's callers (DoorPeriod::by_caller) too, or
// leaves them empty: only outputs that show callers need them, and they are
// most of what a summary holds.
enum class CallerTotals { kLeftOut, kCounted };

// The period stats for every length in `days` (each as PeriodStats, in the
// order of `days`), read once; `today` is the local date the periods end on.
// Nothing (all zero) while the history is off or absent.
//
// A summary that does not fit the history and `today` (none, damaged,
// another day's, another file's, missing a length) is made anew and
// replaced atomically: the periods of some days from the history's end back
// to their first day, all time from the old summary when it is of the same
// file (else from a scan of the whole history); so is one with many lines
// after it, from itself and those lines. A summary that fits is read only
// for the lengths asked (and their callers when asked), unless it is about
// to be brought up to the end. A reader that may not write it
// only uses what it computed. Lines that are no entry, and lines longer than
// any entry (history_scan.h), are passed over. `days` below 0 count as 0.
std::vector<PeriodStats> ReadPeriodStats(const HistorySettings& history,
                                         const std::vector<int>& days, const LocalDate& today,
                                         CallerTotals callers);

// The latest `count` counted plays, newest first, read from the history's
// end (its cost does not grow with the history's length).
std::vector<HistoryEntry> ReadRecentPlays(const HistorySettings& history, int count);

}  // namespace doortally
