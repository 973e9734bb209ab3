/*
 * Merges the renderers' history needs into one request and finds the resulting period stats by
 * their length.
 */
#include "bulletin/renderer.h"

#include <algorithm>

namespace doortally {

void HistoryNeeds::AddPeriod(int period_days) {
  if (std::find(days.begin(), days.end(), period_days) == days.end()) days.push_back(period_days);
}

void HistoryNeeds::AddRecentPlays(int count) { recent_plays = std::max(recent_plays, count); }

const PeriodStats& BoardRead::Period(int days) const {
  for (const PeriodStats& period : periods) {
    if (period.days == days) return period;
  }
  // Static, since the returned reference must outlive the call.
  static const PeriodStats kNone;
  return kNone;
}

}  // namespace doortally
