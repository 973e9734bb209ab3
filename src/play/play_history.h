// Appending a play to the history and trimming it: the writing side of the
// history (history_line.h has the line, history_stats.h the reading side).
#pragma once

#include <string>
#include <string_view>

#include "config/board_config.h"
#include "play/history_line.h"

namespace doortally {

// Appends `line` to the history in one write, under the play's exclusive
// lock of the list: never torn, never interleaved with another node's line.
// A write that fails or stops short leaves the history as it was.
void AppendHistoryLine(const HistorySettings& history, std::string_view line);

// Once a day (under the same lock): when the history's first line is older
// than keep_days before `today` ("YYYY-MM-DD"), the lines older than that
// are dropped, the history replaced atomically; otherwise one small read.
void TrimHistoryIfDue(const HistorySettings& history, const std::string& today);

}  // namespace doortally
