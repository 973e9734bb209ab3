/*
 * Makes the texts of a row's fields at fixed widths and writes them over a template line. An
 * ExtraLine finds its placeholders once, and FillInto then overwrites them in place, so the line's
 * length and everything around them stay as the template has them. The helpers turn counts,
 * seconds and times into such texts with integer arithmetic alone.
 */
#include "bulletin/extra_fields.h"

#include <algorithm>
#include <cctype>

namespace doortally {
namespace {

constexpr char kFullBlock = '\xDB';
constexpr char kHalfBlock = '\xDD';

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

ExtraLine::ExtraLine(std::string_view text) : text_(text) {
  for (std::size_t field = 0; field < kExtraFieldCount; ++field) {
    at_[field] = text_.find(kExtraPlaceholders[field]);
  }
}

void ExtraLine::FillInto(std::span<char> row, const ExtraFields& fields) const {
  std::copy(text_.begin(), text_.end(), row.begin());
  for (std::size_t field = 0; field < kExtraFieldCount; ++field) {
    if (at_[field] == std::string::npos) continue;
    // An empty field becomes as many blanks as its placeholder has letters; any other text is
    // copied at its full length, so one that is too wide would run over what follows.
    const std::string text =
        fields[field].empty() ? std::string(kExtraPlaceholders[field].size(), ' ') : fields[field];
    std::copy(text.begin(), text.end(), row.begin() + static_cast<std::ptrdiff_t>(at_[field]));
  }
}

void ExtraLine::BlankInto(std::span<char> row) const { FillInto(row, ExtraFields{}); }

std::string FitWidth(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, width));
  field.resize(width, ' ');
  return field;
}

std::string RightAligned(long long value, std::size_t width) {
  std::string digits = std::to_string(std::max(value, 0LL));
  if (digits.size() > width) digits.assign(width, '9');
  return std::string(width - digits.size(), ' ') + digits;
}

std::string ShareText(long long part, long long whole) {
  // Adding half of the whole rounds to the nearest tenth: 2 of 3 gives (2000 + 1) / 3 = 667, shown
  // as " 66.7%".
  const long long tenths = whole <= 0 ? 0 : (part * 1000 + whole / 2) / whole;
  const std::string number = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "%";
  return std::string(6 - std::min<std::size_t>(number.size(), 6), ' ') + number;
}

std::string BarText(long long value, long long top) {
  constexpr long long kHalves = 40;
  // Counted in half blocks, 40 for a full bar, and capped at the top: 3 of 8 gives (120 + 4) / 8 =
  // 15, seven full blocks and a half.
  long long halves = top <= 0 ? 0 : (std::min(value, top) * kHalves + top / 2) / top;
  if (value > 0 && top > 0 && halves == 0) halves = 1;
  std::string bar(static_cast<std::size_t>(halves / 2), kFullBlock);
  if (halves % 2 == 1) bar += kHalfBlock;
  return FitWidth(bar, kHalves / 2);
}

// A tenth is 360 seconds: 179 seconds still give 0 and 180 give 1.
long long TenthsOfAnHour(long long seconds) { return (std::max(seconds, 0LL) + 180) / 360; }

std::string HoursText(long long seconds) {
  const long long tenths = TenthsOfAnHour(seconds);
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string HoursField(long long seconds) {
  // 9999.9 just fills the six columns; 100,000 tenths would need seven, so the decimal is dropped.
  if (TenthsOfAnHour(seconds) >= 100'000) return RightAligned(TenthsOfAnHour(seconds) / 10, 6);
  const std::string hours = HoursText(seconds);
  return FitWidth("", 6 - hours.size()) + hours;
}

std::string DateOfTime(std::string_view time) {
  // Only the three pairs of digits that are shown are checked; offset 2 skips the century.
  if (time.size() < 10 || !AllDigits(time.substr(2, 2)) || !AllDigits(time.substr(5, 2)) ||
      !AllDigits(time.substr(8, 2))) {
    return "";
  }
  return std::string(time.substr(5, 2)) + "/" + std::string(time.substr(8, 2)) + "/" +
         std::string(time.substr(2, 2));
}

std::string ClockOfTime(std::string_view time) {
  if (time.size() < 16 || !AllDigits(time.substr(11, 2)) || !AllDigits(time.substr(14, 2))) {
    return "";
  }
  return std::string(time.substr(11, 5));
}

}  // namespace doortally
