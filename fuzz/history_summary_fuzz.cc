#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "play/history_summary.h"

namespace doortally::fuzz {

// Node accounts may write the summary beside the history: any bytes are read
// or refused, never overrun; one read writes back as bytes that read the
// same, and a read of a part of it gives that part as the whole read does.
// The input is taken as it is and with its checks made right, so that the
// fuzzer reaches past the checks into the structure.
int FuzzHistorySummary(const std::uint8_t* data, std::size_t size) {
  const std::string_view raw(reinterpret_cast<const char*>(data), size);
  const std::string checked = RecheckSummary(std::string(raw));
  for (const std::string_view bytes : {raw, std::string_view(checked)}) {
    const std::optional<HistorySummary> summary = DecodeSummary(bytes);
    if (!summary) continue;
    FUZZ_CHECK(summary->day.size() == 10 && summary->periods.size() <= kMostPeriods);
    for (const PeriodStats& period : summary->periods) {
      FUZZ_CHECK(period.days >= 0);
      for (const auto& [door, stats] : period.doors) {
        FUZZ_CHECK(door >= 1 && door <= 999 && stats.totals.plays >= 0 &&
                   stats.totals.plays <= kMostTotal && stats.totals.seconds >= 0 &&
                   stats.totals.seconds <= kMostTotal);
        for (const auto& [caller, totals] : stats.by_caller) {
          FUZZ_CHECK(totals.plays >= 0 && totals.plays <= kMostTotal && totals.seconds >= 0 &&
                     totals.seconds <= kMostTotal);
        }
      }
    }
    if (!summary->periods.empty()) {
      const PeriodStats& first = summary->periods.front();
      const std::optional<HistorySummary> part =
          DecodeSummary(bytes, SummaryParts{{first.days}, false});
      FUZZ_CHECK(part && part->periods.size() == summary->periods.size() &&
                 part->periods.front().doors.size() == first.doors.size());
      for (const auto& [door, stats] : part->periods.front().doors) {
        FUZZ_CHECK(stats.by_caller.empty() && stats.totals == first.doors.at(door).totals &&
                   stats.last_time == first.doors.at(door).last_time);
      }
    }
    const std::optional<HistorySummary> again = DecodeSummary(EncodeSummary(*summary));
    FUZZ_CHECK(again && again->day == summary->day && again->offset == summary->offset &&
               again->periods.size() == summary->periods.size());
  }
  return 0;
}

}  // namespace doortally::fuzz
