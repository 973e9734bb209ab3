// The driver of bench/history_stats_bench.py: times the history's readers in
// this process, one call at a time, and prints each call's microseconds on
// a line of its own (the script takes the medians).
//
//   history_stats_bench HISTORY TODAY MODE LOOPS
//
// MODE: "period" (ReadPeriodStats of 30 days and all time, the summary as it
// is), "period-cold" (the same with the summary removed before each call:
// the first read of a day), "recent" (ReadRecentPlays of the latest 20).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "play/history_stats.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s HISTORY TODAY period|period-cold|recent LOOPS\n", argv[0]);
    return 2;
  }
  doortally::HistorySettings history;
  history.path = argv[1];
  const std::string today = argv[2];
  const std::string mode = argv[3];
  const int loops = std::atoi(argv[4]);
  const std::string summary = history.path + std::string(doortally::kSummarySuffix);
  long long checksum = 0;  // what was read, so that no call is optimised away
  for (int loop = 0; loop < loops; ++loop) {
    if (mode == "period-cold") unlink(summary.c_str());
    const auto start = std::chrono::steady_clock::now();
    if (mode == "recent") {
      checksum += static_cast<long long>(doortally::ReadRecentPlays(history, 20).size());
    } else {
      for (const doortally::PeriodStats& period :
           doortally::ReadPeriodStats(history, {30, 0}, today)) {
        for (const auto& [door, stats] : period.doors) checksum += stats.totals.plays;
      }
    }
    const auto took = std::chrono::steady_clock::now() - start;
    std::printf("%.1f\n", std::chrono::duration<double, std::micro>(took).count());
  }
  std::fprintf(stderr, "read %lld\n", checksum);
  return 0;
}
