// What the publisher hands every output it renders: the one locked read of
// the door list that a run's outputs share, and what they need of the play
// history, read under the same lock. A renderer turns that into an output's
// bytes; the publishing (turns, the read, the atomic replace) is the
// publisher's alone.
//
// Every renderer has the same three members: Open() opens what the output is
// made from (its template), after the play is counted and before any output
// is touched, so a missing one ends the run with every output as it was;
// AddNeeds(HistoryNeeds&) says what it shows of the history; and
// Render(const BoardRead&, ByteSink&) makes the output's bytes, more than once
// if asked (a bulletin and its web page). The publisher holds them as one
// variant (publisher.h), not behind virtual calls: a play's renderer is
// reached once per run.
#pragma once

#include <span>
#include <vector>

#include "bulletin/byte_sink.h"
#include "doorlist/door_list_file.h"
#include "play/history_line.h"
#include "play/history_stats.h"

namespace doortally {

// What the renderers of a run need from the history, gathered before the
// read so that it is read once.
struct HistoryNeeds {
  std::vector<int> days;  // the period lengths whose stats they show, each once
  int recent_plays = 0;   // how many of the latest plays they show
  bool callers = false;   // whether they show the periods' callers
  void AddPeriod(int period_days);
  void AddRecentPlays(int count);
  bool empty() const { return days.empty() && recent_plays == 0; }
};

struct BoardRead {
  const StoredDoorRecords& records;
  std::span<const PeriodStats> periods;  // one for each length of HistoryNeeds::days
  std::span<const HistoryEntry> recent;  // the latest plays, newest first
  LocalDate today;                       // "YYYY-MM-DD", when the history was read

  // The stats of the last `days` days; all zero when the history was not
  // read for it (it is off).
  const PeriodStats& Period(int days) const;
};

}  // namespace doortally
