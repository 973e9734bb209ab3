#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "play/history_line.h"

namespace doortally::fuzz {

// Node accounts may write the history: any line is read or passed over, the
// same by both ways of reading, and an entry read writes back as a line that
// reads the same.
int FuzzHistoryLine(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // A line read by matching its text reads the same through the JSON parser.
  if (const std::optional<HistoryEntry> written = history_line_paths::ParseWrittenLine(line)) {
    FUZZ_CHECK(history_line_paths::ParseJsonLine(line) == written);
  }
  const std::optional<HistoryEntry> entry = ParseHistoryLine(line);
  if (!entry) return 0;
  FUZZ_CHECK(entry->door >= 1 && entry->door <= 999);
  FUZZ_CHECK(EntryDate(*entry).size() == 10);
  const std::string written = HistoryLine(*entry);
  FUZZ_CHECK(written.find('\n') == written.size() - 1);
  const std::optional<HistoryEntry> again = ParseHistoryLine(written);
  FUZZ_CHECK(again && again->time == entry->time && again->door == entry->door &&
             again->node == entry->node && again->seconds == entry->seconds &&
             again->counted == entry->counted);
  return 0;
}

}  // namespace doortally::fuzz
