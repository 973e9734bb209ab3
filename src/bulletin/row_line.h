// The row lines of the bulletin template: a line that holds "000" is a row
// line, and its five placeholders are filled with one door's fields, each of
// exactly the placeholder's width, so a filled row keeps the line's layout.
// Leftover row lines after the last door get their placeholders blanked.
// Everything here is pure text work on whole lines (no 255-character cut).
#pragma once

#include <array>
#include <cstdint>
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

// The row line filled with the door in record `record_index`.
std::string FillRowLine(std::string line, int record_index, const DoorRecord& record);

// The line with the first occurrence of each placeholder turned into blanks.
std::string BlankPlaceholders(std::string line);

}  // namespace doortally
