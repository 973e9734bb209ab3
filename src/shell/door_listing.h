// doortally /L: the doors in use, in door order, with their counts, last
// play and last caller from the door list and, when the board keeps a play
// history, their plays, hours and top caller of the last 30 days. A table for
// the sysop's terminal, JSON or CSV for scripts and web pages; names in UTF-8
// throughout. The rows and their texts are pure functions of the records and
// the history's period; ListDoors reads both and writes the text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doorlist/door_record.h"
#include "play/history_stats.h"

namespace doortally {

enum class ListingFormat { kTable, kJson, kCsv };

// The period of the history's columns, in local days, today included.
inline constexpr int kListingDays = 30;

// One door's last kListingDays days in the history.
struct RecentPlays {
  long long plays = 0;
  long long seconds = 0;
  std::string top_caller;  // UTF-8; empty when no caller played it then
};

// One door as every format shows it: its names in UTF-8, trailing blanks cut.
struct ListedDoor {
  int door = 0;
  std::string name;
  std::uint16_t plays = 0;
  std::string last_played;            // "YYYY-MM-DD"; empty when never played
  std::string last_caller;            // empty when none was stored
  std::optional<RecentPlays> recent;  // only while the history is kept
};

// The doors of `records` (record k is door k + 1) that are in use: named (no
// free slot) or played. With `period` (the history's, kept), each gets its
// recent plays: the top caller is the one with the most plays, the first by
// name among equals.
std::vector<ListedDoor> ListedDoors(std::span<const DoorRecord> records, const PeriodStats* period);

// The table, `width` columns wide at most: the name columns are cut with an
// ellipsis to fit (a width too small for the headers leaves them at their
// headers' width). `colour` adds SGR colours to the headings. `history_kept`
// false leaves the history's columns out, saying so in a line of its own.
std::string ListingTable(const std::vector<ListedDoor>& doors, bool history_kept, int width,
                         bool colour);
// {"history_kept": bool, "doors": [...]}: without the history the period's
// fields are absent; a door never played has null for its date and caller.
std::string ListingJson(const std::vector<ListedDoor>& doors, bool history_kept);
// RFC 4180: a header line, CRLF line ends, fields quoted when they hold a
// comma, a quote or a line end; the period's columns only with the history.
std::string ListingCsv(const std::vector<ListedDoor>& doors, bool history_kept);

// Reads the door list in one shared-lock batch, with the history's last
// kListingDays days read inside it, and writes the listing to standard
// output. A standard output that takes no more ends the run with the
// write's error.
void ListDoors(ListingFormat format);

}  // namespace doortally
