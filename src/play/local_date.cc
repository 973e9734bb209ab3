/*
 * Turns date text into a day count and back, so that stepping back over month and year ends is one
 * subtraction; DaysBefore and TodayLocalDate both rely on DayOf to refuse bad text.
 */
#include "play/local_date.h"

#include <cstdio>
#include <ctime>

#include "files/local_time.h"

namespace doortally {

std::optional<std::chrono::sys_days> DayOf(std::string_view date) {
  if (date.size() != 10 || date[4] != '-' || date[7] != '-') return std::nullopt;
  auto number = [&](std::size_t at, std::size_t size) -> std::optional<unsigned> {
    unsigned value = 0;
    for (const char digit : date.substr(at, size)) {
      if (digit < '0' || digit > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned>(digit - '0');
    }
    return value;
  };
  const std::optional<unsigned> year = number(0, 4), month = number(5, 2), day = number(8, 2);
  if (!year || !month || !day) return std::nullopt;
  const std::chrono::year_month_day named{std::chrono::year(static_cast<int>(*year)),
                                          std::chrono::month(*month), std::chrono::day(*day)};
  // "2023-02-30" passes the digit checks; unrefused, the conversion below would carry it into
  // March 2.
  if (!named.ok()) return std::nullopt;
  return std::chrono::sys_days(named);
}

// Zero padding makes text order date order for four-digit years, which the history trim's cutoff
// comparison needs.
LocalDate DateOf(std::chrono::sys_days day) {
  const std::chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::optional<LocalDate> DaysBefore(std::string_view date, int days) {
  const std::optional<std::chrono::sys_days> day = DayOf(date);
  if (!day) return std::nullopt;
  // "2024-03-01" less 1 gives "2024-02-29".
  return DateOf(*day - std::chrono::days(days));
}

LocalDate TodayLocalDate() {
  const std::tm local = LocalTimeOf(std::time(nullptr));
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  // A year past 9999 prints five digits, so DayOf refuses its length.
  return DayOf(text) ? text : "";
}

}  // namespace doortally
