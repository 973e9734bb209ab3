// Local dates as the history writes them, "YYYY-MM-DD": its periods and its
// trim count in whole days of the board's time zone, by plain calendar
// arithmetic.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace doortally {

using LocalDate = std::string;

// The day that `date` names; nothing for any other text.
std::optional<std::chrono::sys_days> DayOf(std::string_view date);

LocalDate DateOf(std::chrono::sys_days day);

// The date `days` days before `date`; nothing when `date` is no date.
std::optional<LocalDate> DaysBefore(std::string_view date, int days);

// Today by the system's time zone; "" where the clock is past what the
// calendar holds, so that no period ends on it. The first call may load the
// zone's file: take it before any lock.
LocalDate TodayLocalDate();

}  // namespace doortally
