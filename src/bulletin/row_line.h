// The row lines of the bulletin template: a line that holds "000" is a row
// line, and its five placeholders are filled with one door's fields, each of
// exactly the placeholder's width, so a filled row keeps the line's layout.
// Leftover row lines after the last door get their placeholders blanked.
// Everything here is pure text work on whole lines (no 255-character cut).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "doorlist/door_record.h"
#include "text/short_string.h"

namespace doortally {

inline constexpr std::string_view kNumberPlaceholder = "000";
inline constexpr std::string_view kNamePlaceholder = "AAAAAAAAAAAAAAAAAAAAAAAAA";  // 25
inline constexpr std::string_view kCountPlaceholder = "TTTTTT";
inline constexpr std::string_view kDatePlaceholder = "DDDDDDDD";
inline constexpr std::string_view kPlayerPlaceholder = "PPPPPPPPPPPPPPPPPPPPPP";  // 22

// In the order they are filled and blanked: each is looked for in the line as
// the earlier ones left it, so a door name holding "TTTTTT" takes the count.
inline constexpr std::array<std::string_view, 5> kPlaceholders = {
    kNumberPlaceholder, kNamePlaceholder, kCountPlaceholder, kDatePlaceholder, kPlayerPlaceholder};

// What the board that shows the bulletin expands in a text file it shows,
// which a caller's name must then not form: the bulletin reaches every
// caller's screen.
enum class DisplayCodes {
  kNone,        // shown as written
  kSynchronet,  // @-codes: "@", a code name, "@"
  kPipe,        // pipe codes: "|" and two characters (colours, clear screen, pause)
};

using PlayerName = ShortString<kPlayerCapacity>;

// The caller's name as the bulletin shows it under `codes`: each character
// that opens a code of that set becomes a look-alike of the same width that
// opens none, so no code forms inside the name, across its edge or with the
// template text after its field. The stored name is not changed.
PlayerName ShownPlayerName(const PlayerName& name, DisplayCodes codes);

inline bool IsRowLine(std::string_view line) {
  return line.find(kNumberPlaceholder) != std::string_view::npos;
}

// The line with the first occurrence of `placeholder` replaced by `text`;
// unchanged when the line does not hold it.
std::string ReplacePlaceholder(std::string line, std::string_view placeholder,
                               std::string_view text);

// The fields of door number `door` (record door - 1), each as wide as its
// placeholder for any record this program writes: " 7 ", "42  " right-aligned
// in 4 and two blanks, month/day/two-digit year ("03/07/95", 00/00/00 for
// never), and the names padded to 25 and 22.
Text DoorNumberField(int door);
Text PlayCountField(std::uint16_t times_played);
Text PlayDateField(const DoorRecord& record);

// True when every field of the door in record `record_index` is exactly as
// wide as its placeholder, so that filling a row changes no character outside
// the placeholders. Only a damaged date (a month above 99, say) is wider.
bool FieldsFitPlaceholders(int record_index, const DoorRecord& record);

// One line of the template with where its placeholders stand, found once
// when the template is read, so that each door's row is a copy of the line
// with the fields written over the placeholders.
class TemplateLine {
 public:
  explicit TemplateLine(std::string text);

  const std::string& text() const { return text_; }
  bool is_row_line() const { return at_[0] != std::string::npos; }

  // Writes the row of the door in record `record_index` into `row`, which is
  // exactly as long as the line. Only for records whose fields fit their
  // placeholders (FieldsFitPlaceholders). The caller's name is shown as
  // ShownPlayerName makes it for `codes`.
  void FillInto(std::span<char> row, int record_index, const DoorRecord& record,
                DisplayCodes codes = DisplayCodes::kNone) const;
  // Writes the line into `row`, as long as the line, with the first
  // occurrence of each placeholder blanked.
  void BlankInto(std::span<char> row) const;

 private:
  // Whether the door name `name`, written over the name placeholder, can
  // make or complete an occurrence of a later placeholder.
  bool NameMayMakePlaceholder(std::string_view name) const;
  // Where the later `placeholder` first stands in `row` as filled so far.
  std::size_t FirstAfterName(std::string_view row, std::size_t placeholder) const;

  std::string text_;
  // The first occurrence of each placeholder of kPlaceholders, or npos.
  std::array<std::size_t, kPlaceholders.size()> at_;
};

// The row line filled with the door in record `record_index`, the caller's
// name shown for `codes`.
std::string FillRowLine(std::string line, int record_index, const DoorRecord& record,
                        DisplayCodes codes = DisplayCodes::kNone);
// The same row made the long way, each placeholder replaced in turn in the
// line as the earlier replacements left it: the way for a record whose fields
// do not fit, and the measure of the quick way for all others.
std::string FillRowLineInTurn(std::string line, int record_index, const DoorRecord& record,
                              DisplayCodes codes = DisplayCodes::kNone);

// The line with the first occurrence of each placeholder turned into blanks.
std::string BlankPlaceholders(std::string line);

}  // namespace doortally
