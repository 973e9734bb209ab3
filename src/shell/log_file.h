// The run's log where the platform has no system log a sysop reads (Windows):
// doortally.log in the board's folder, beside the door list, which a board's
// node runs DoorTally in. Each notice is one line with its time and the
// process, so the nodes of one board can share the file.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "shell/system_log.h"

namespace doortally {

inline constexpr std::string_view kLogFileName = "doortally.log";

// "YYYY-MM-DD HH:MM:SS doortally[PROCESS]: LINE" and CR LF for each
// notice, the line ending Windows' editors expect.
std::string LogFileText(std::span<const RunNotice> notices, const std::tm& local,
                        std::uint32_t process);

// Appends that text to the plain file `path` (made when absent) in one write,
// so the lines of nodes that end at once do not interleave. A log that
// cannot be written is no error: the run ends as it would have.
void AppendToLogFile(const std::string& path, std::span<const RunNotice> notices,
                     const std::tm& local, std::uint32_t process);

}  // namespace doortally
