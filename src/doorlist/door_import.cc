/*
 * Carries the door names of another board's file into the free doors of the door list.
 * ImportDoorNames runs the whole path: format from the file name, text read, names parsed and
 * brought to stored form, then PlaceDoorNames under the list's lock. ImportReportLines and
 * ImportShortfall work from the DoorImport it returns, in which a name the list already had does
 * not appear.
 */
#include "doorlist/door_import.h"

#include <algorithm>
#include <optional>

#include "doorlist/board_door_files.h"
#include "doorlist/door_list_file.h"
#include "files/break_flag.h"
#include "files/file.h"
#include "text/cp437.h"
#include "text/text_fields.h"

namespace doortally {
namespace {

// The editor pads a name it stores with blanks to 21 columns (PadRight's n
// is one less).
constexpr std::uint8_t kPaddedWidth = 20;

// For an empty text or one of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0,
// so the result is empty.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string ReadWholeFile(const std::string& path) {
  File file = OpenIgnoringCase(DirectoryOf(path), BaseNameOf(path), Access::kRead);
  std::string text;
  char block[64 * 1024];
  for (;;) {
    ThrowIfBreakRequested();
    const std::size_t got = file.Read(block, sizeof block);
    text.append(block, got);
    if (got < sizeof block) break;
  }
  file.Close();
  return text;
}

std::string ShownName(const DoorNameText& name) {
  return Cp437ToUtf8(WithoutTrailingBlanks(name.view()));
}

std::string NamesNotImported(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " NAME" : " NAMES") + " NOT IMPORTED: ";
}

}  // namespace

// Blanks go before the cut, so leading ones use up none of the characters kept. "  lord " becomes
// "LORD" and 17 blanks.
DoorNameText StoredDoorName(std::string_view name) {
  const std::string capitals = StoredCapitals(name);
  const std::size_t first = capitals.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const DoorNameText cut(WithoutTrailingBlanks(std::string_view(capitals).substr(first)));
  return DoorNameText(PadRight(cut.view(), kPaddedWidth).view());
}

DoorImport PlaceDoorNames(const std::vector<DoorNameText>& names) {
  DoorImport result;
  DoorListFile list = OpenDoorList(LockMode::kExclusive);
  const int count = std::min(list.DoorRecordCount(), kRecordCount);
  std::vector<DoorRecord> records = list.ReadDoorRecords(0, count);
  // Searches the copies in memory, where names placed earlier in this run already stand, so a name
  // that comes twice in the board's file is placed once.
  const auto has_name = [&records](std::string_view name) {
    return std::any_of(records.begin(), records.end(), [name](const DoorRecord& record) {
      return WithoutTrailingBlanks(record.DoorName.view()) == name;
    });
  };
  // Moves forward only. A placement does not advance it: the new name passed the probe, so it
  // marks no free door and the next search steps over it.
  std::size_t next_free = 0;
  std::optional<std::size_t> first_changed;
  std::size_t last_changed = 0;
  for (const DoorNameText& name : names) {
    DoorRecord probe;
    probe.DoorName = name;
    if (probe.IsFreeSlot()) {
      result.free_mark.push_back(name);
      continue;
    }
    if (has_name(WithoutTrailingBlanks(name.view()))) continue;
    while (next_free < records.size() && !records[next_free].IsFreeSlot()) ++next_free;
    if (next_free == records.size()) {
      result.no_room.push_back(name);
      continue;
    }
    // Length and characters only: the bytes behind the new name stay as read.
    records[next_free].DoorName.Assign(name.view());
    result.placed.push_back({static_cast<int>(next_free) + 1, name});
    if (!first_changed) first_changed = next_free;
    last_changed = next_free;
  }
  if (first_changed) {
    // With doors 4 and 9 filled, records 3 to 8 go out, six in all. Those between are written back
    // from the copies, which is right only because the exclusive lock has been held since the
    // read.
    list.WriteDoorRecords(static_cast<int>(*first_changed),
                          std::span<const DoorRecord>(records).subspan(
                              *first_changed, last_changed - *first_changed + 1));
  }
  list.CloseDoorList();
  return result;
}

DoorImport ImportDoorNames(const std::string& path) {
  const std::optional<BoardDoorFile> format = BoardDoorFileNamed(path);
  if (!format) {
    throw ImportError{kUnknownDoorFile, "/I READS " + std::string(kBoardDoorFileNames) +
                                            " (ANY LETTER CASE), NOT " + path};
  }
  const std::string text = ReadWholeFile(path);
  std::vector<DoorNameText> names;
  try {
    // The whole text is parsed before the first name comes back, so damage near its end still
    // places nothing.
    for (const std::string& name : BoardDoorNames(*format, text)) {
      DoorNameText stored = StoredDoorName(name);
      if (!stored.empty()) names.push_back(stored);
    }
  } catch (const DamagedDoorFile& damage) {
    throw ImportError{kDamagedDoorFile, "CANNOT READ " + path + ": " + damage.reason};
  }
  return PlaceDoorNames(names);
}

std::vector<std::string> ImportReportLines(const DoorImport& import) {
  std::vector<std::string> lines;
  for (const ImportedDoor& door : import.placed) {
    lines.push_back("door " + std::to_string(door.door) + ": " + ShownName(door.name));
  }
  for (const DoorNameText& name : import.no_room) {
    lines.push_back("not imported: " + ShownName(name) + " (no free door)");
  }
  for (const DoorNameText& name : import.free_mark) {
    lines.push_back("not imported: " + ShownName(name) +
                    " (a name holding EMPTY marks a free door)");
  }
  return lines;
}

// With two names short of a door and one holding EMPTY, the message counts 2 and the status is
// kNoFreeDoorLeft; the third name shows only in the report lines.
std::optional<ImportError> ImportShortfall(const DoorImport& import) {
  if (!import.no_room.empty()) {
    return ImportError{kNoFreeDoorLeft,
                       NamesNotImported(import.no_room.size()) + "NO FREE DOOR LEFT"};
  }
  if (!import.free_mark.empty()) {
    return ImportError{kDamagedDoorFile, NamesNotImported(import.free_mark.size()) +
                                             "A NAME HOLDING EMPTY MARKS A FREE DOOR"};
  }
  return std::nullopt;
}

}  // namespace doortally
