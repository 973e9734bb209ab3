/*
 * Builds the rows of a further bulletin, one array of ready fields per row, from the door list and
 * the history of a single read. AddExtraNeeds tells beforehand what the history read must collect,
 * and ExtraRowsOf later takes the same bulletin to DoorRows, PlayRows or CallerRows. Door and
 * caller rows are gathered, totalled, sorted, cut to the row limit and only then ranked by
 * PutStanding; play rows keep the order of the history. Fields a row lacks stay empty and are
 * blanked when written.
 */
#include "bulletin/extra_rows.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "play/local_date.h"
#include "text/cp437.h"

namespace doortally {
namespace {

// A setting of 0 or less sets no limit of its own: kMostExtraRows then applies, as it does to
// larger settings.
std::size_t RowLimit(const ExtraBulletin& bulletin) {
  return static_cast<std::size_t>(bulletin.rows > 0 ? std::min(bulletin.rows, kMostExtraRows)
                                                    : kMostExtraRows);
}

std::string DoorNumberText(int door) { return FitWidth(DoorNumberField(door).view(), 3); }

std::string CallerText(std::string_view cp437, DisplayCodes codes) {
  return FitWidth(ShownPlayerName(PlayerName(cp437), codes).view(), kPlayerPlaceholder.size());
}

// The door's record, when the list holds it.
std::optional<DoorRecord> RecordOf(const StoredDoorRecords& records, int door) {
  // Doors count from 1 and records from 0; a door from the history may be one the list does not
  // hold.
  if (door < 1 || static_cast<std::size_t>(door) > records.size()) return std::nullopt;
  return records[static_cast<std::size_t>(door - 1)];
}

// Rank, share and bar of each row, from the value each row ranks by.
void PutStanding(std::vector<ExtraFields>& rows, const std::vector<long long>& values,
                 long long whole) {
  // The longest bar belongs to the largest value among the rows shown, whereas the whole also
  // counts rows that were cut. With plays 5, 3 and 2 cut to two rows, the whole is 10, the shares
  // are 50.0% and 30.0%, and the second bar is 24 of 40 halves, twelve blocks.
  const long long top = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i][kRankField] = RightAligned(static_cast<long long>(i + 1), 3);
    rows[i][kShareField] = ShareText(values[i], whole);
    rows[i][kBarField] = BarText(values[i], top);
    rows[i][kPeriodPlaysField] = RightAligned(values[i], 6);
  }
}

struct DoorRow {
  int door;
  DoorRecord record;
  long long plays;  // in the period; the list's count for all time
  long long seconds;
  std::string last_time;  // the period's latest play, "" for none
};

std::tuple<int, int, int> LastDate(const DoorRecord& record) {
  return {record.LastPlayYear, record.LastPlayMonth, record.LastPlayDay};
}

void OrderDoors(std::vector<DoorRow>& doors, const ExtraBulletin& bulletin) {
  // Each stable on door order, which ties keep.
  switch (bulletin.order) {
    case RowOrder::kDoor:
      return;
    case RowOrder::kPlays:
      std::stable_sort(doors.begin(), doors.end(),
                       [](const DoorRow& a, const DoorRow& b) { return a.plays > b.plays; });
      return;
    case RowOrder::kRecent:
      // From the history within a period, else the list's date (a day's
      // plays tie); never played last either way.
      if (bulletin.days > 0) {
        // Times are compared as text, which puts later ones first, and the empty text of a door
        // without a play in the period sorts last.
        std::stable_sort(doors.begin(), doors.end(), [](const DoorRow& a, const DoorRow& b) {
          return a.last_time > b.last_time;
        });
      } else {
        std::stable_sort(doors.begin(), doors.end(), [](const DoorRow& a, const DoorRow& b) {
          return LastDate(a.record) > LastDate(b.record);
        });
      }
      return;
    case RowOrder::kName:
      std::stable_sort(doors.begin(), doors.end(), [](const DoorRow& a, const DoorRow& b) {
        return a.record.DoorName.view() < b.record.DoorName.view();
      });
      return;
  }
}

std::vector<ExtraFields> DoorRows(const ExtraBulletin& bulletin, const BoardRead& read,
                                  DisplayCodes codes) {
  const PeriodStats& period = read.Period(bulletin.days);
  std::vector<DoorRow> doors;
  long long whole = 0;
  for (std::size_t index = 0; index < read.records.size() && index < kRecordCount; ++index) {
    const DoorRecord record = read.records[index];
    // The first free slot ends the list, and so does the end of a short list, which is no error
    // here.
    if (record.IsFreeSlot()) break;
    const int door = static_cast<int>(index) + 1;
    const auto played = period.doors.find(door);
    const bool in_history = played != period.doors.end();
    DoorRow& row = doors.emplace_back(DoorRow{door, record, record.TimesPlayed, 0, ""});
    // Within a period the plays come from the history, so a door without an entry there has 0; for
    // all time the list's count stays, while the hours still come from the history.
    if (bulletin.days > 0) row.plays = in_history ? played->second.totals.plays : 0;
    if (in_history) {
      row.seconds = played->second.totals.seconds;
      row.last_time = played->second.last_time;
    }
    // Summed before the cut below, so a share is of all listed doors' plays, shown or not.
    whole += row.plays;
  }
  OrderDoors(doors, bulletin);
  doors.resize(std::min(doors.size(), RowLimit(bulletin)));
  std::vector<ExtraFields> rows;
  std::vector<long long> values;
  for (const DoorRow& door : doors) {
    ExtraFields& fields = rows.emplace_back();
    fields[kDoorNumberField] = DoorNumberText(door.door);
    fields[kDoorNameField] = FitWidth(door.record.DoorName.view(), kNamePlaceholder.size());
    fields[kListCountField] = PlayCountField(door.record.TimesPlayed).view();
    fields[kDateField] = FitWidth(PlayDateField(door.record).view(), kDatePlaceholder.size());
    fields[kCallerField] = CallerText(door.record.LastPlayer.view(), codes);
    fields[kHoursField] = HoursField(door.seconds);
    values.push_back(door.plays);
  }
  PutStanding(rows, values, whole);
  return rows;
}

std::vector<ExtraFields> PlayRows(const ExtraBulletin& bulletin, const BoardRead& read,
                                  DisplayCodes codes) {
  // For all time the empty text is no later than any date, so the break on older plays never
  // happens.
  const std::string first_day =
      bulletin.days > 0 ? FirstDayOfPeriod(read.today, bulletin.days) : "";
  std::vector<ExtraFields> rows;
  for (const HistoryEntry& play : read.recent) {
    if (rows.size() == RowLimit(bulletin)) break;
    if (!play.counted) continue;
    if (EntryDate(play) < first_day) break;  // newest first: the rest are older still
    ExtraFields& fields = rows.emplace_back();
    fields[kDoorNumberField] = DoorNumberText(play.door);
    fields[kDoorNameField] = FitWidth(HistoryNameInCp437(play.door_name), kNamePlaceholder.size());
    // The name is the one the history kept, but the count is the list's own, left blank when the
    // list does not hold the door.
    if (const std::optional<DoorRecord> record = RecordOf(read.records, play.door)) {
      fields[kListCountField] = PlayCountField(record->TimesPlayed).view();
    }
    fields[kDateField] = DateOfTime(play.time);
    fields[kCallerField] = CallerText(HistoryNameInCp437(play.caller), codes);
    fields[kRankField] = RightAligned(static_cast<long long>(rows.size()), 3);
    if (play.seconds) fields[kHoursField] = HoursField(*play.seconds);
    fields[kTimeField] = ClockOfTime(play.time);
    // Three columns hold 1 to 999; any other node is left blank rather than shown as nines.
    if (play.node && *play.node >= 1 && *play.node <= 999) {
      fields[kNodeField] = RightAligned(*play.node, 3);
    }
  }
  return rows;
}

struct CallerRow {
  std::string caller;  // UTF-8, as the history has it
  PlayTotals totals;
  int top_door = 0;  // the door they played most, the lowest of a tie
  long long top_door_plays = 0;
};

std::vector<ExtraFields> CallerRows(const ExtraBulletin& bulletin, const BoardRead& read,
                                    DisplayCodes codes) {
  // Keyed by the history's name, so one caller's plays of several doors add up, and the map hands
  // the callers out in name order.
  std::map<std::string, CallerRow> by_name;
  long long whole = 0;
  for (const auto& [door, played] : read.Period(bulletin.days).doors) {
    for (const auto& [caller, totals] : played.by_caller) {
      CallerRow& row = by_name[caller];
      row.caller = caller;
      row.totals.plays += totals.plays;
      row.totals.seconds += totals.seconds;
      // Only a larger count takes over, so a tie keeps the door met first: plays of 4, 6 and 6 on
      // doors 2, 5 and 9, met in that order, give door 5.
      if (totals.plays > row.top_door_plays) {
        row.top_door = door;
        row.top_door_plays = totals.plays;
      }
      whole += totals.plays;
    }
  }
  std::vector<CallerRow> callers;
  for (auto& [name, row] : by_name) callers.push_back(std::move(row));
  // Each stable on name order, which ties keep. A callers bulletin takes no
  // order by recent plays (ExtraBulletinRenderer refuses it).
  if (bulletin.order == RowOrder::kDoor) {
    std::stable_sort(callers.begin(), callers.end(), [](const CallerRow& a, const CallerRow& b) {
      return a.top_door < b.top_door;
    });
  } else if (bulletin.order != RowOrder::kName) {
    std::stable_sort(callers.begin(), callers.end(), [](const CallerRow& a, const CallerRow& b) {
      return a.totals.plays > b.totals.plays;
    });
  }
  callers.resize(std::min(callers.size(), RowLimit(bulletin)));
  std::vector<ExtraFields> rows;
  std::vector<long long> values;
  for (const CallerRow& caller : callers) {
    ExtraFields& fields = rows.emplace_back();
    fields[kDoorNumberField] = DoorNumberText(caller.top_door);
    if (const std::optional<DoorRecord> record = RecordOf(read.records, caller.top_door)) {
      fields[kDoorNameField] = FitWidth(record->DoorName.view(), kNamePlaceholder.size());
    }
    fields[kCallerField] = CallerText(HistoryNameInCp437(caller.caller), codes);
    fields[kHoursField] = HoursField(caller.totals.seconds);
    values.push_back(caller.totals.plays);
  }
  PutStanding(rows, values, whole);
  return rows;
}

}  // namespace

void AddExtraNeeds(const ExtraBulletin& bulletin, HistoryNeeds& needs) {
  if (bulletin.shows == RowsShow::kPlays) {
    // Plays are asked for by number, not by period; PlayRows applies the period itself.
    needs.AddRecentPlays(static_cast<int>(RowLimit(bulletin)));
  } else {
    needs.AddPeriod(bulletin.days);
    if (bulletin.shows == RowsShow::kCallers) needs.callers = true;
  }
}

std::vector<ExtraFields> ExtraRowsOf(const ExtraBulletin& bulletin, const BoardRead& read,
                                     DisplayCodes codes) {
  switch (bulletin.shows) {
    case RowsShow::kDoors:
      return DoorRows(bulletin, read, codes);
    case RowsShow::kPlays:
      return PlayRows(bulletin, read, codes);
    case RowsShow::kCallers:
      return CallerRows(bulletin, read, codes);
  }
  return {};
}

std::string HistoryNameInCp437(std::string_view name) {
  // Bytes that do not decode as UTF-8 are kept as they are; control codes are blanked after the
  // conversion, so any it yields are caught too.
  const std::optional<std::u32string> code_points = DecodeUtf8Text(name);
  std::string text = code_points ? UnicodeToCp437Text(*code_points) : std::string(name);
  for (char& c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = ' ';
  }
  return text;
}

std::string FirstDayOfPeriod(const std::string& today, int days) {
  // Today counts as one of the days, hence the minus 1: 7 days ending on the 10th start on the
  // 4th. When DaysBefore gives nothing, the empty text leaves PlayRows without a lower limit.
  return DaysBefore(today, days - 1).value_or("");
}

}  // namespace doortally
