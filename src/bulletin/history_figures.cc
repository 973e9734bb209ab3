#include "bulletin/history_figures.h"

#include <cstdio>
#include <ctime>

#include "play/history_stats.h"

namespace doortally {
namespace {

// The standard localtime, which Windows has too: a run has one thread, so
// its shared result is ours until the next call.
LocalDate Today() {
  const std::time_t now = std::time(nullptr);
  const std::tm* local = std::localtime(&now);
  if (local == nullptr) return "";  // no local time: the periods take every day
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local->tm_year + 1900, local->tm_mon + 1,
                local->tm_mday);
  return text;
}

}  // namespace

HistoryReader HistoryFiguresOf(const HistorySettings& history) {
  if (history.path.empty()) return nullptr;
  return [&history](const HistoryNeeds& needs) {
    HistoryFigures figures;
    figures.today = Today();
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
