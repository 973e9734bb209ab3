// One line of the play history: a JSON object in UTF-8 on a line of its own
// (JSON Lines), appended for each play, e.g.
//   {"time":"2026-12-25T16:04:05+01:00","node":3,"door":7,
//    "name":"Legend of the Red Dragon","caller":"JOHN DOE","seconds":312,
//    "counted":true}
// "node" and "seconds" are left out when the drop file or the wrapper does
// not say; "counted" is false for a run shorter than the board counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace doortally {

struct HistoryEntry {
  std::string time;  // ISO 8601 local time with its offset, to the second
  std::optional<int> node;
  int door = 0;                      // 1 to 999
  std::string door_name;             // UTF-8, the stored name's trailing blanks left out
  std::string caller;                // UTF-8, the name as the list stores it
  std::optional<long long> seconds;  // time spent in the door
  bool counted = true;

  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// The line for `entry`, its "\n" included.
std::string HistoryLine(const HistoryEntry& entry);

// The entry on `line` (with or without its "\n"); nothing for a line that is
// no history entry (torn, hand-edited, another program's), which readers
// pass over: the history is outside input, node accounts may write it.
std::optional<HistoryEntry> ParseHistoryLine(std::string_view line);

// ParseHistoryLine's two ways, held to each other by the tests and a fuzz
// target: a line as HistoryLine writes it, read by matching its text
// (nothing for any other line), and any line, read by the JSON parser.
namespace history_line_paths {
std::optional<HistoryEntry> ParseWrittenLine(std::string_view line);
std::optional<HistoryEntry> ParseJsonLine(std::string_view line);
}  // namespace history_line_paths

// The local date of an entry's time, "YYYY-MM-DD" (its first ten characters).
std::string_view EntryDate(const HistoryEntry& entry);

}  // namespace doortally
