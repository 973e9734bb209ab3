#include "play/play_history.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/break_flag.h"
#include "files/file.h"
#include "files/line_log.h"
#include "play/history_scan.h"
#include "play/local_date.h"

namespace doortally {
namespace {

// The history is read this much at a time; the first block alone is the
// small read of a day on which nothing is due.
constexpr std::size_t kBlockSize = 4096;

// Calls `visit(offset, line)` for each line of `history` in turn (the line
// without its "\n", the last one even without), until it returns false; a
// line longer than the readers keep (history_scan.h) comes empty, as no
// entry. Returns where the lines visited end. Unlike ForEachLine there, it
// stops where the trim's question is answered, in the first small block on
// most days.
template <typename Visit>
std::uint64_t ForEachLine(const File& history, Visit visit) {
  std::vector<char> block(kBlockSize);
  std::string line;
  bool too_long = false;
  std::uint64_t line_start = 0;
  std::uint64_t at = 0;
  auto visit_line = [&] { return visit(line_start, too_long ? std::string_view() : line); };
  for (;;) {
    ThrowIfBreakRequested();
    const std::size_t got = history.ReadAt(at, block.data(), block.size());
    const std::string_view bytes(block.data(), got);
    for (std::size_t from = 0; from < got;) {
      const std::size_t newline = std::min(bytes.find('\n', from), got);
      if (line.size() + (newline - from) > kLongestHistoryLine) too_long = true;
      if (!too_long) line.append(bytes.substr(from, newline - from));
      if (newline == got) break;
      if (!visit_line()) return line_start;
      line.clear();
      too_long = false;
      from = newline + 1;
      line_start = at + from;
    }
    at += got;
    if (got < block.size()) break;
  }
  if (line_start < at && !visit_line()) return line_start;
  return at;
}

// Where the lines to keep begin: at the first entry dated `cutoff` or later,
// the lines before it that are no entry (torn, hand-edited) going with the
// old ones. Nothing when no entry is older (the usual case, which the first
// entry tells), or when the history holds no entry at all: it is then left
// as it is.
std::optional<std::uint64_t> FirstKeptOffset(const File& history, const std::string& cutoff) {
  bool old_seen = false;
  const std::uint64_t kept = ForEachLine(history, [&](std::uint64_t, std::string_view line) {
    const std::optional<HistoryEntry> entry = ParseHistoryLine(line);
    if (!entry) return true;
    if (EntryDate(*entry) >= cutoff) return false;
    old_seen = true;
    return true;
  });
  if (!old_seen) return std::nullopt;
  return kept;
}

}  // namespace

void AppendHistoryLine(const HistorySettings& history, std::string_view line) {
  AppendLine(history.path, line);
}

void TrimHistoryIfDue(const HistorySettings& history, const std::string& today) {
  const std::optional<std::string> cutoff = DaysBefore(today, history.keep_days);
  if (!cutoff) return;
  DropOldLines(history.path, [&](const File& file) { return FirstKeptOffset(file, *cutoff); });
}

}  // namespace doortally
