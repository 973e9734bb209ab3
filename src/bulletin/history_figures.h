// The history's figures that a run's outputs show, read by the publisher
// inside the shared lock of the list (history_stats.h).
#pragma once

#include "bulletin/publisher.h"
#include "config/board_config.h"

namespace doortally {

// The reader of `history`'s period stats and latest plays, ending today
// (the local date when it is called); nothing to call while the history is
// off, so outputs show it all zero. `history` must outlive it.
HistoryReader HistoryFiguresOf(const HistorySettings& history);

}  // namespace doortally
