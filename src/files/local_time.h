// The local time of a moment, by the system's time zone: the one call that
// differs by platform (local_time_posix.cc: localtime_r; local_time_win32.cc:
// localtime_s). The first call may load the zone's file, so callers take it
// where a slow disk holds up no one else.
#pragma once

#include <ctime>

namespace doortally {

// The broken-down local time of `when` (UTC where no zone is set).
std::tm LocalTimeOf(std::time_t when);

}  // namespace doortally
