#include "shell/door_listing.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>

#include "bulletin/board_files.h"
#include "bulletin/extra_fields.h"
#include "config/board_config.h"
#include "console/standard_streams.h"
#include "doorlist/door_list_file.h"
#include "files/break_flag.h"
#include "play/local_date.h"
#include "text/cp437.h"

namespace doortally {
namespace {

// The door's fields as the list stores them, padded with blanks by the
// editor: shown without those.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  const std::size_t end = text.find_last_not_of(std::string_view(" \0", 2));
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

std::string StoredNameInUtf8(std::string_view cp437) {
  return Cp437ToUtf8(WithoutTrailingBlanks(cp437));
}

// The history is outside input (node accounts may write it): its names are
// shown as CP437 can show them, as the list's own are, so that no control
// character or wide glyph reaches a terminal and every character is one
// column wide.
std::string HistoryNameInUtf8(const std::string& name) {
  return Cp437ToUtf8(Utf8ToCp437IfUnicode(name));
}

bool InUse(const DoorRecord& record) {
  const bool named = !record.IsFreeSlot() && !WithoutTrailingBlanks(record.DoorName.view()).empty();
  return named || record.TimesPlayed > 0 || record.LastPlayYear > 0;
}

std::string DateText(const DoorRecord& record) {
  if (record.LastPlayYear == 0) return {};
  char text[24];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned{record.LastPlayYear},
                unsigned{record.LastPlayMonth}, unsigned{record.LastPlayDay});
  return text;
}

RecentPlays RecentPlaysOf(const DoorPeriod& period) {
  RecentPlays recent{period.totals.plays, period.totals.seconds, {}};
  long long most = 0;
  // The map runs in name order, so the first of equals stays.
  for (const auto& [caller, totals] : period.by_caller) {
    if (!caller.empty() && totals.plays > most) {
      most = totals.plays;
      recent.top_caller = HistoryNameInUtf8(caller);
    }
  }
  return recent;
}

}  // namespace

std::vector<ListedDoor> ListedDoors(std::span<const DoorRecord> records,
                                    const PeriodStats* period) {
  std::vector<ListedDoor> doors;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const DoorRecord& record = records[k];
    if (!InUse(record)) continue;
    ListedDoor door;
    door.door = static_cast<int>(k) + 1;
    door.name = StoredNameInUtf8(record.DoorName.view());
    door.plays = record.TimesPlayed;
    door.last_played = DateText(record);
    door.last_caller = StoredNameInUtf8(record.LastPlayer.view());
    if (period != nullptr) {
      const auto played = period->doors.find(door.door);
      door.recent = played == period->doors.end() ? RecentPlays{} : RecentPlaysOf(played->second);
    }
    doors.push_back(std::move(door));
  }
  return doors;
}

namespace {

// ---- The table ----

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::string_view kHeadingColour = "\x1b[1;36m";  // bold cyan
constexpr std::string_view kColourReset = "\x1b[0m";
constexpr std::string_view kGap = " ";
// The headings, the note and the JSON and CSV names say "30 days".
static_assert(kListingDays == 30);
constexpr std::string_view kPeriodLabel = " last 30 days ";
// The list's own columns come first (door to last caller), the history's
// three after them.
constexpr std::size_t kListColumns = 5;

// Columns a text takes: one per code point, since every name shown is made
// of CP437 glyphs (the ellipsis is one too).
std::size_t ColumnsOf(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// At most `columns` columns of `utf8`, the last an ellipsis when cut; a cut
// falls between characters only.
std::string CutToColumns(const std::string& utf8, std::size_t columns) {
  if (ColumnsOf(utf8) <= columns) return utf8;
  std::size_t kept = 0;
  std::size_t at = 0;
  while (at < utf8.size()) {
    if ((static_cast<unsigned char>(utf8[at]) & 0xC0) != 0x80) {
      if (kept == columns - 1) break;
      ++kept;
    }
    ++at;
  }
  // "RED…" rather than "RED …": the blank would only look like a gap.
  return std::string(WithoutTrailingBlanks(std::string_view(utf8).substr(0, at))) +
         std::string(kEllipsis);
}

struct Column {
  std::string heading;
  bool right_aligned = false;
  bool cut_to_fit = false;  // a name, cut to make the table fit
  std::vector<std::string> cells;
  std::size_t width = 0;
};

std::string Aligned(const std::string& text, const Column& column) {
  const std::string cut = CutToColumns(text, column.width);
  const std::string blanks(column.width - ColumnsOf(cut), ' ');
  return column.right_aligned ? blanks + cut : cut + blanks;
}

std::vector<Column> TableColumns(const std::vector<ListedDoor>& doors, bool history_kept) {
  std::vector<Column> columns = {
      {"Door", true, false, {}, 0},        {"Name", false, true, {}, 0},
      {"Plays", true, false, {}, 0},       {"Last play", false, false, {}, 0},
      {"Last caller", false, true, {}, 0},
  };
  if (history_kept) {
    columns.push_back({"Plays", true, false, {}, 0});
    columns.push_back({"Hours", true, false, {}, 0});
    columns.push_back({"Top caller", false, true, {}, 0});
  }
  for (const ListedDoor& door : doors) {
    columns[0].cells.push_back(std::to_string(door.door));
    columns[1].cells.push_back(door.name);
    columns[2].cells.push_back(std::to_string(door.plays));
    columns[3].cells.push_back(door.last_played.empty() ? "never" : door.last_played);
    columns[4].cells.push_back(door.last_caller);
    if (history_kept) {
      const RecentPlays recent = door.recent.value_or(RecentPlays{});
      columns[5].cells.push_back(std::to_string(recent.plays));
      columns[6].cells.push_back(HoursText(recent.seconds));
      columns[7].cells.push_back(recent.top_caller);
    }
  }
  for (Column& column : columns) {
    column.width = ColumnsOf(column.heading);
    for (const std::string& cell : column.cells)
      column.width = std::max(column.width, ColumnsOf(cell));
  }
  return columns;
}

// Narrows the widest name column, one column at a time, until the table
// fits `width` or every name column is down to its heading.
void FitToWidth(std::vector<Column>& columns, std::size_t width) {
  std::size_t total = (columns.size() - 1) * kGap.size();
  for (const Column& column : columns) total += column.width;
  while (total > width) {
    Column* widest = nullptr;
    for (Column& column : columns) {
      if (column.cut_to_fit && column.width > ColumnsOf(column.heading) &&
          (widest == nullptr || column.width >= widest->width)) {
        widest = &column;
      }
    }
    if (widest == nullptr) return;
    --widest->width;
    --total;
  }
}

std::string RightTrimmed(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string TableLine(const std::vector<Column>& columns, std::size_t row) {
  std::string line;
  for (const Column& column : columns) {
    if (!line.empty()) line += kGap;
    line += Aligned(row == 0 ? column.heading : column.cells[row - 1], column);
  }
  return RightTrimmed(std::move(line)) + "\n";
}

// The line over the history's three columns that names their period.
std::string PeriodLine(const std::vector<Column>& columns) {
  std::size_t before = 0;
  for (std::size_t i = 0; i < kListColumns; ++i) before += columns[i].width + kGap.size();
  std::size_t span = 0;
  for (std::size_t i = kListColumns; i < columns.size(); ++i) span += columns[i].width;
  span += (columns.size() - kListColumns - 1) * kGap.size();
  const std::size_t dashes = span > kPeriodLabel.size() ? span - kPeriodLabel.size() : 0;
  return std::string(before, ' ') + std::string(dashes / 2, '-') + std::string(kPeriodLabel) +
         std::string(dashes - dashes / 2, '-') + "\n";
}

std::string Coloured(const std::string& line, bool colour) {
  if (!colour) return line;
  return std::string(kHeadingColour) + line.substr(0, line.size() - 1) + std::string(kColourReset) +
         "\n";
}

}  // namespace

std::string ListingTable(const std::vector<ListedDoor>& doors, bool history_kept, int width,
                         bool colour) {
  if (doors.empty()) return "No door is in use: name doors with doortally /E or /I.\n";
  std::vector<Column> columns = TableColumns(doors, history_kept);
  FitToWidth(columns, static_cast<std::size_t>(std::max(width, 0)));
  std::string table;
  if (history_kept) table += Coloured(PeriodLine(columns), colour);
  table += Coloured(TableLine(columns, 0), colour);
  for (std::size_t row = 1; row <= doors.size(); ++row) table += TableLine(columns, row);
  if (!history_kept) {
    table += "The last 30 days need the play history: set [history] file in doortally.ini.\n";
  }
  return table;
}

namespace {

nlohmann::ordered_json TextOrNull(const std::string& text) {
  return text.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text);
}

double HoursNumber(long long seconds) {
  return static_cast<double>(TenthsOfAnHour(seconds)) / 10.0;
}

}  // namespace

std::string ListingJson(const std::vector<ListedDoor>& doors, bool history_kept) {
  nlohmann::ordered_json listing;
  listing["history_kept"] = history_kept;
  nlohmann::ordered_json& rows = listing["doors"] = nlohmann::ordered_json::array();
  for (const ListedDoor& door : doors) {
    nlohmann::ordered_json row;
    row["door"] = door.door;
    row["name"] = door.name;
    row["plays"] = door.plays;
    row["last_played"] = TextOrNull(door.last_played);
    row["last_caller"] = TextOrNull(door.last_caller);
    if (door.recent) {
      row["last_30_days"] = {{"plays", door.recent->plays},
                             {"hours", HoursNumber(door.recent->seconds)},
                             {"top_caller", TextOrNull(door.recent->top_caller)}};
    }
    rows.push_back(std::move(row));
  }
  return listing.dump(2) + "\n";
}

namespace {

// Callers choose their names, and a spreadsheet takes a field that begins
// with = + - @ (or a tab or CR) for a formula: such a field gets a ' before
// it, which the spreadsheet shows as text. Scripts that want the names as
// stored read --json.
std::string CsvField(const std::string& text) {
  const std::string field =
      !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos
          ? "'" + text
          : text;
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& fields) {
  std::string line;
  for (const std::string& field : fields) {
    if (!line.empty()) line += ',';
    line += CsvField(field);
  }
  return line + "\r\n";
}

}  // namespace

std::string ListingCsv(const std::vector<ListedDoor>& doors, bool history_kept) {
  std::vector<std::string> heading = {"door", "name", "plays", "last_played", "last_caller"};
  if (history_kept) {
    heading.insert(heading.end(), {"plays_30_days", "hours_30_days", "top_caller_30_days"});
  }
  std::string csv = CsvLine(heading);
  for (const ListedDoor& door : doors) {
    std::vector<std::string> fields = {std::to_string(door.door), door.name,
                                       std::to_string(door.plays), door.last_played,
                                       door.last_caller};
    if (door.recent) {
      fields.insert(fields.end(), {std::to_string(door.recent->plays),
                                   HoursText(door.recent->seconds), door.recent->top_caller});
    }
    csv += CsvLine(fields);
  }
  return csv;
}

namespace {

constexpr int kDefaultWidth = 80;

// The width of the terminal on standard output; nothing when it is no
// terminal. A terminal that cannot tell is taken to be 80 wide.
std::optional<int> TerminalWidth() {
  if (!IsTerminal(StandardStream::kOutput)) return std::nullopt;
  return TerminalColumns(StandardStream::kOutput).value_or(kDefaultWidth);
}

std::string ListingText(ListingFormat format, const std::vector<ListedDoor>& doors,
                        bool history_kept) {
  switch (format) {
    case ListingFormat::kJson:
      return ListingJson(doors, history_kept);
    case ListingFormat::kCsv:
      return ListingCsv(doors, history_kept);
    case ListingFormat::kTable:
      break;
  }
  const std::optional<int> terminal = TerminalWidth();
  return ListingTable(doors, history_kept, terminal.value_or(kDefaultWidth), terminal.has_value());
}

}  // namespace

void ListDoors(ListingFormat format) {
  const BoardConfig config = ReadBoardConfig();
  CheckHistoryPaths(config);  // a read may replace the history's summary
  // Before the list is locked, as a play takes its time: the first local
  // time loads the time zone, which must hold up no node.
  const LocalDate today = TodayLocalDate();
  ThrowIfBreakRequested();
  std::vector<DoorRecord> records;
  std::optional<PeriodStats> period;
  {
    DoorListFile list = OpenDoorList(LockMode::kShared);
    records = list.ReadDoorRecords(0, kRecordCount);
    // Inside the lock: plays append to the history under the list's
    // exclusive lock, so the two agree.
    if (config.history_kept()) {
      period = std::move(
          ReadPeriodStats(config.history, {kListingDays}, today, CallerTotals::kCounted).front());
    }
    list.CloseDoorList();
  }
  const std::string text =
      ListingText(format, ListedDoors(records, period ? &*period : nullptr), config.history_kept());
  WriteResultToStream(StandardStream::kOutput, text);
}

}  // namespace doortally
