// The system log on Windows: the log file doortally.log beside the door list
// (log_file.h), as the README says; the event log would need a registered
// source that a door's run cannot count on having.
#include <windows.h>

#include <ctime>

#include "files/local_time.h"
#include "shell/log_file.h"
#include "shell/system_log.h"

namespace doortally {

void LogNotices(std::span<const RunNotice> notices) {
  AppendToLogFile(std::string(kLogFileName), notices, LocalTimeOf(std::time(nullptr)),
                  GetCurrentProcessId());
}

}  // namespace doortally
