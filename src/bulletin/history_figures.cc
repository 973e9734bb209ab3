/*
 * Defers the history read to a callback that fetches only what the gathered needs ask for.
 */
#include "bulletin/history_figures.h"

#include "play/history_stats.h"
#include "play/local_date.h"

namespace doortally {
HistoryReader HistoryFiguresOf(const HistorySettings& history) {
  // ReadFigures tests the reader before calling it, so a null one leaves every figure empty.
  if (history.path.empty()) return nullptr;
  return [&history](const HistoryNeeds& needs) {
    HistoryFigures figures;
    figures.today = TodayLocalDate();
    if (!needs.days.empty()) {
      figures.periods =
          ReadPeriodStats(history, needs.days, figures.today,
                          needs.callers ? CallerTotals::kCounted : CallerTotals::kLeftOut);
    }
    if (needs.recent_plays > 0) figures.recent = ReadRecentPlays(history, needs.recent_plays);
    return figures;
  };
}

}  // namespace doortally
