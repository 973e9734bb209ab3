// The driver of bench/history_stats_bench.py: times the history's readers in
// this process, one call at a time, and prints each call's microseconds on
// a line of its own (the script takes the medians).
//
//   history_stats_bench HISTORY TODAY YESTERDAY MODE LOOPS
//
// MODE, each a ReadPeriodStats of 30 days and all time unless it says:
//   same-day   the summary made today already (what nearly every play pays)
//   doors      the same, 30 days alone and no callers: what a top-doors
//              bulletin asks
//   new-day    the summary yesterday's (made untimed before each call): the
//              first read of a day
//   no-summary the summary removed before each call: the first read of a
//              history replaced by its trim, or ever
//   recent     ReadRecentPlays of the latest 20
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "play/history_stats.h"

namespace {

long long ReadPeriods(const doortally::HistorySettings& history, const std::string& day,
                      bool doors_only = false) {
  long long plays = 0;
  for (const doortally::PeriodStats& period :
       doors_only
           ? doortally::ReadPeriodStats(history, {30}, day, doortally::CallerTotals::kLeftOut)
           : doortally::ReadPeriodStats(history, {30, 0}, day, doortally::CallerTotals::kCounted)) {
    for (const auto& [door, stats] : period.doors) plays += stats.totals.plays;
  }
  return plays;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s HISTORY TODAY YESTERDAY MODE LOOPS\n", argv[0]);
    return 2;
  }
  doortally::HistorySettings history;
  history.path = argv[1];
  const std::string today = argv[2];
  const std::string yesterday = argv[3];
  const std::string mode = argv[4];
  const int loops = std::atoi(argv[5]);
  const std::string summary = history.path + std::string(doortally::kSummarySuffix);
  if (mode == "same-day" || mode == "doors") ReadPeriods(history, today);
  long long read = 0;  // what was read, so that no call is optimised away
  for (int loop = 0; loop < loops; ++loop) {
    if (mode == "no-summary") unlink(summary.c_str());
    if (mode == "new-day") ReadPeriods(history, yesterday);
    const auto start = std::chrono::steady_clock::now();
    if (mode == "recent") {
      read += static_cast<long long>(doortally::ReadRecentPlays(history, 20).size());
    } else {
      read += ReadPeriods(history, today, mode == "doors");
    }
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", std::chrono::duration<double, std::micro>(took).count());
  }
  std::fprintf(stderr, "read %lld\n", read);
  return 0;
}
