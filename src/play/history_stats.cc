#include "play/history_stats.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "files/atomic_file.h"
#include "files/file.h"
#include "files/run_error.h"
#include "files/writer_turn.h"
#include "play/history_scan.h"
#include "play/history_summary.h"
#include "play/local_date.h"

namespace doortally {
namespace {

// A summary with this many bytes of lines after it (some 70 plays) is
// brought up to the history's end (from itself and those lines, no scan):
// every read parses the lines after it, and on a busy board's summary a
// refresh costs about what reading 8 KB of lines costs, so reads stay
// shortest near here.
constexpr std::uint64_t kRefreshBytes = 8 * 1024;

// The dates a period takes in: today and the days - 1 before it; every
// date for all time.
struct Window {
  LocalDate first;  // empty: all time
  LocalDate last;

  bool Holds(std::string_view date) const {
    return first.empty() || (date >= first && date <= last);
  }
};

Window WindowOf(long long days, std::chrono::sys_days today_day, const LocalDate& today) {
  if (days <= 0) return {};
  // No period reaches before year 0: every date sorts after "0000-01-01".
  const std::chrono::sys_days first =
      std::max(today_day - std::chrono::days(days - 1), *DayOf("0000-01-01"));
  return {DateOf(first), today};
}

// Both are kMostTotal at most.
long long BoundedSum(long long total, long long more) {
  return more >= kMostTotal - total ? kMostTotal : total + more;
}

void AddPlay(PlayTotals& totals, const HistoryEntry& entry) {
  totals.plays = BoundedSum(totals.plays, 1);
  if (entry.seconds) {
    totals.seconds = BoundedSum(totals.seconds, std::min(*entry.seconds, kMostTotal));
  }
}

// The periods a scan counts into, each with the dates it takes in.
struct Tally {
  std::vector<PeriodStats*> periods;
  std::vector<Window> windows;
  bool by_caller = true;  // each door's callers counted too

  void Add(PeriodStats& period, std::chrono::sys_days today_day, const LocalDate& today) {
    periods.push_back(&period);
    windows.push_back(WindowOf(period.days, today_day, today));
  }
};

// Lines read forwards come oldest first, so the latest one read is the
// latest play; read backwards, the first one is.
enum class ReadOrder { kForwards, kBackwards };

// Adds a counted play to each period whose window holds its date.
void CountPlay(const Tally& tally, const HistoryEntry& entry, ReadOrder order) {
  const std::string_view date = EntryDate(entry);
  for (std::size_t index = 0; index < tally.periods.size(); ++index) {
    if (!tally.windows[index].Holds(date)) continue;
    DoorPeriod& door = tally.periods[index]->doors[entry.door];
    AddPlay(door.totals, entry);
    if (tally.by_caller) AddPlay(door.by_caller[entry.caller], entry);
    if (order == ReadOrder::kForwards || door.last_time.empty()) door.last_time = entry.time;
  }
}

// Counts the lines of `history` from `from` to `size` into `tally`; gives the
// offset after the last line end read.
std::uint64_t CountLines(const File& history, std::uint64_t from, std::uint64_t size,
                         const Tally& tally) {
  return ForEachLine(history, from, size, [&](std::string_view line) {
    const std::optional<HistoryEntry> entry = ParseHistoryLine(line);
    if (entry && entry->counted) CountPlay(tally, *entry, ReadOrder::kForwards);
  });
}

// The history open to read, with which file it is and its size, as a read
// under the list's lock sees them.
struct OpenHistory {
  File file;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
};

std::optional<File> OpenToRead(const std::string& path) {
  return OpenPlainFile(path, Access::kRead);
}

std::optional<OpenHistory> OpenHistoryFile(const std::string& path) {
  std::optional<File> file = OpenToRead(path);
  if (!file) return std::nullopt;
  const FileInfo info = file->Stat();
  return OpenHistory{std::move(*file), info.id.device, info.id.inode, info.size};
}

std::uint64_t TailCheck(const File& history, std::uint64_t offset) {
  const std::uint64_t size = std::min<std::uint64_t>(offset, kTailBytes);
  std::string tail(static_cast<std::size_t>(size), '\0');
  tail.resize(history.ReadAt(offset - size, tail.data(), tail.size()));
  return SummaryCheck(tail);
}

// The summary at `path`, opened to read, or nothing. One that cannot be
// read (a link the file layer refuses to follow included) is none: it is
// only a shortcut.
struct SummaryFile {
  File file;
  std::uint64_t size = 0;

  // What it holds (nothing: the whole), or nothing when it is no summary.
  std::optional<HistorySummary> Read(const SummaryParts* parts) const {
    const SummaryRead read = [this](std::uint64_t at, char* into, std::size_t count) {
      return file.ReadAt(at, into, count) == count;
    };
    try {
      return parts ? ReadSummary(size, read, *parts) : ReadSummary(size, read);
    } catch (const RunError&) {
      return std::nullopt;
    }
  }
};

std::optional<SummaryFile> OpenSummary(const std::string& path) {
  try {
    std::optional<File> file = OpenToRead(path);
    if (!file) return std::nullopt;
    const std::uint64_t size = file->Size();
    return SummaryFile{std::move(*file), size};
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// Replaces the summary at `path` atomically, in the summary's own writer
// turn; it takes the history's access, owner and group, so that whoever may
// append to the history may replace it. A reader that finds another one
// making it, or that may not write it, leaves it: what it computed serves
// its own run, and only a shortcut is missed.
void StoreSummary(const std::string& path, const File& history, const HistorySummary& summary) {
  const std::string bytes = EncodeSummary(summary);
  try {
    const ResolvedPath target = FollowLinks(path);
    WriterTurn turn(target);
    if (!turn.TryTake()) return;
    AtomicFile out(target, turn.lock_file(), history);
    out.file().Write(bytes.data(), bytes.size());
    out.Commit();
  } catch (const RunError&) {
  }
}

// True when `summary` was made of this history: the same file, and the
// same bytes before its offset as far as its check tells.
bool MadeOf(const HistorySummary& summary, const OpenHistory& history) {
  return summary.device == history.device && summary.inode == history.inode &&
         summary.offset <= history.size &&
         TailCheck(history.file, summary.offset) == summary.tail_check;
}

PeriodStats* PeriodOf(std::vector<PeriodStats>& periods, int days) {
  for (PeriodStats& period : periods) {
    if (period.days == days) return &period;
  }
  return nullptr;
}

// The lengths a new summary keeps: those asked now, then those the old one
// kept (other outputs of the board ask for them), as many as it may hold;
// ascending.
std::vector<PeriodStats> LengthsToKeep(const std::vector<int>& asked,
                                       const std::optional<HistorySummary>& old) {
  std::vector<int> lengths;
  auto keep = [&](int days) {
    if (std::find(lengths.begin(), lengths.end(), days) == lengths.end()) lengths.push_back(days);
  };
  for (const int days : asked) keep(days);
  if (old) {
    for (const PeriodStats& period : old->periods) {
      if (lengths.size() < kMostPeriods) keep(period.days);
    }
  }
  std::sort(lengths.begin(), lengths.end());
  std::vector<PeriodStats> periods(lengths.size());
  for (std::size_t index = 0; index < lengths.size(); ++index) periods[index].days = lengths[index];
  return periods;
}

// A summary of the history up to its last line end, for `today`, of the
// lengths of `periods`. All time is `old`'s when it was made of this
// history, plus the lines after it; else one scan of the whole history.
// The periods of some days take only the lines of those days, read from the
// end back to the first play before the longest of them, with a day to
// spare: a play is stamped before it waits for the list's lock, so lines a
// moment apart may be out of order. So a new day costs the lines of the
// longest period, not the history's.
HistorySummary MakeSummary(const OpenHistory& opened, std::optional<HistorySummary> old,
                           std::vector<PeriodStats> periods, std::chrono::sys_days today_day,
                           const LocalDate& today) {
  const File& history = opened.file;
  HistorySummary made;
  made.day = today;
  made.device = opened.device;
  made.inode = opened.inode;
  made.offset = LastLineEnd(history, opened.size);
  made.periods = std::move(periods);
  const bool same_history = old && MadeOf(*old, opened);
  Tally of_days;
  int longest = 0;
  for (PeriodStats& period : made.periods) {
    if (period.days > 0) {
      of_days.Add(period, today_day, today);
      longest = std::max(longest, period.days);
      continue;
    }
    std::uint64_t from = 0;
    if (PeriodStats* earlier = same_history ? PeriodOf(old->periods, 0) : nullptr) {
      period.doors = std::move(earlier->doors);
      from = old->offset;
    }
    Tally all_time;
    all_time.Add(period, today_day, today);
    CountLines(history, from, made.offset, all_time);
  }
  if (longest > 0) {
    const LocalDate before = WindowOf(longest + 1LL, today_day, today).first;
    ForEachLineBackward(history, made.offset, [&](std::string_view line) {
      const std::optional<HistoryEntry> entry = ParseHistoryLine(line);
      if (!entry) return true;
      if (EntryDate(*entry) < before) return false;
      if (entry->counted) CountPlay(of_days, *entry, ReadOrder::kBackwards);
      return true;
    });
  }
  return made;
}

}  // namespace

std::vector<PeriodStats> ReadPeriodStats(const HistorySettings& history,
                                         const std::vector<int>& days, const LocalDate& today,
                                         CallerTotals callers) {
  std::vector<PeriodStats> asked(days.size());
  // A length below 0 is taken for 0, all time, as the windows take it.
  std::vector<int> lengths;
  for (std::size_t index = 0; index < days.size(); ++index) {
    asked[index].days = days[index];
    lengths.push_back(std::max(days[index], 0));
  }
  const std::optional<std::chrono::sys_days> today_day = DayOf(today);
  if (history.path.empty() || days.empty() || !today_day) return asked;
  const std::optional<OpenHistory> opened = OpenHistoryFile(history.path);
  if (!opened) return asked;
  const File& file = opened->file;

  const std::string summary_path = history.path + std::string(kSummarySuffix);
  const std::optional<SummaryFile> stored = OpenSummary(summary_path);
  const SummaryParts parts{lengths, callers == CallerTotals::kCounted};
  std::optional<HistorySummary> found = stored ? stored->Read(&parts) : std::nullopt;
  bool fits = found && found->day == today && MadeOf(*found, *opened) &&
              std::all_of(lengths.begin(), lengths.end(),
                          [&](int length) { return PeriodOf(found->periods, length) != nullptr; });
  // A summary that may be stored again is read and counted whole.
  const bool whole = !fits || opened->size - found->offset >= kRefreshBytes;
  if (whole && stored) {
    found = stored->Read(nullptr);
    fits = fits && found;
  }
  HistorySummary summary;
  if (fits) {
    summary = std::move(*found);
  } else {
    std::vector<PeriodStats> periods = LengthsToKeep(lengths, found);
    summary = MakeSummary(*opened, std::move(found), std::move(periods), *today_day, today);
  }
  // The lines after it: today's, and a last one that no line end ends yet.
  Tally everything;
  everything.by_caller = whole || callers == CallerTotals::kCounted;
  for (PeriodStats& period : summary.periods) everything.Add(period, *today_day, today);
  const std::uint64_t from = summary.offset;
  summary.offset = CountLines(file, from, opened->size, everything);
  if (whole && (!fits || summary.offset - from >= kRefreshBytes) &&
      summary.periods.size() <= kMostPeriods) {
    summary.tail_check = TailCheck(file, summary.offset);
    StoreSummary(summary_path, file, summary);
  }

  // Each length's doors are moved out at its last asking, copied before.
  for (std::size_t index = 0; index < lengths.size(); ++index) {
    PeriodStats& period = *PeriodOf(summary.periods, lengths[index]);
    const auto later = lengths.begin() + static_cast<std::ptrdiff_t>(index) + 1;
    if (std::find(later, lengths.end(), lengths[index]) != lengths.end()) {
      asked[index].doors = period.doors;
    } else {
      asked[index].doors = std::move(period.doors);
    }
    if (callers == CallerTotals::kLeftOut) {
      for (auto& [number, door] : asked[index].doors) door.by_caller.clear();
    }
  }
  return asked;
}

std::vector<HistoryEntry> ReadRecentPlays(const HistorySettings& history, int count) {
  std::vector<HistoryEntry> recent;
  if (history.path.empty() || count <= 0) return recent;
  const std::optional<File> opened = OpenToRead(history.path);
  if (!opened) return recent;
  const std::size_t wanted = static_cast<std::size_t>(count);
  ForEachLineBackward(*opened, opened->Size(), [&](std::string_view line) {
    std::optional<HistoryEntry> entry = ParseHistoryLine(line);
    if (entry && entry->counted) recent.push_back(std::move(*entry));
    return recent.size() < wanted;
  });
  return recent;
}

}  // namespace doortally
