// The placeholders of the further bulletins (only there: the door
// bulletin's five keep their meaning and width) and the fields written over
// them, each exactly as wide as its placeholder, so a filled row keeps the
// template line's layout.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "bulletin/row_line.h"

namespace doortally {

enum ExtraField : std::size_t {
  kDoorNumberField,   // 000: the door's number (marks the row line)
  kDoorNameField,     // its name
  kListCountField,    // TTTTTT: plays all time, the list's count
  kDateField,         // DDDDDDDD: the last play's date, or the play's, MM/DD/YY
  kCallerField,       // the last caller, or the play's, or the caller of the row
  kRankField,         // RRR: the row's rank, right-aligned
  kShareField,        // SSSSSS: share of all plays in the period, " 12.5%"
  kBarField,          // a bar of CP437 blocks scaled to the top row
  kPeriodPlaysField,  // NNNNNN: plays in the period
  kHoursField,        // HHHHHH: hours spent in the period (or in the play)
  kTimeField,         // ZZZZZ: the play's time, HH:MM
  kNodeField,         // OOO: the play's node
  kExtraFieldCount,
};

inline constexpr std::array<std::string_view, kExtraFieldCount> kExtraPlaceholders = {
    kNumberPlaceholder,
    kNamePlaceholder,
    kCountPlaceholder,
    kDatePlaceholder,
    kPlayerPlaceholder,
    "RRR",
    "SSSSSS",
    "BBBBBBBBBBBBBBBBBBBB",
    "NNNNNN",
    "HHHHHH",
    "ZZZZZ",
    "OOO"};

// One row's fields in the order of ExtraField, each as wide as its
// placeholder; an empty one is blanked (a field the row has not).
using ExtraFields = std::array<std::string, kExtraFieldCount>;

// A template line with where each placeholder first stands in it, found
// once when the template is read. Their letters all differ, so no two
// overlap, and a field's text never moves or makes another.
class ExtraLine {
 public:
  explicit ExtraLine(std::string_view text);

  // Writes the line into `row`, as long as the line, with `fields` over
  // their placeholders.
  void FillInto(std::span<char> row, const ExtraFields& fields) const;
  // The same with every placeholder blanked.
  void BlankInto(std::span<char> row) const;

 private:
  std::string_view text_;
  std::array<std::size_t, kExtraFieldCount> at_;
};

// `text` cut or padded with blanks to `width`.
std::string FitWidth(std::string_view text, std::size_t width);
// Right-aligned in `width`; a number too wide shows as nines.
std::string RightAligned(long long value, std::size_t width);
// `part` of `whole` in percent, one decimal and "%": "  0.0%" when `whole` is 0.
std::string ShareText(long long part, long long whole);
// Full blocks (219) and a half block (221) for `value` out of `top` in
// twenty blocks; any value above 0 gets at least the half block.
std::string BarText(long long value, long long top);
// Tenths of an hour in `seconds`, rounded half up; 0 below 0.
long long TenthsOfAnHour(long long seconds);
// Seconds as hours with one decimal ("12.5").
std::string HoursText(long long seconds);
// The same right-aligned in six; from 10,000 hours on whole hours.
std::string HoursField(long long seconds);
// From an ISO 8601 time "YYYY-MM-DDTHH:MM:SS...": "MM/DD/YY" and "HH:MM";
// blanks for a time too short to hold them.
std::string DateOfTime(std::string_view time);
std::string ClockOfTime(std::string_view time);

}  // namespace doortally
