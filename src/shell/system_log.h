// What a run says of its faults beyond the exit report: its warnings and its
// run-time error, each as one line in the system log and the same line on
// standard error. A board's batch throws DoorTally's output away (on a
// caller's screen it would do harm), so without the log a failed play is
// never seen. The log is the platform's (system_log_posix.cc: syslog); where
// there is none nothing is logged and the run ends as it would have.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/run_error.h"
#include "shell/exit_report.h"

namespace doortally {

// "MODE mode, arguments WORDS: error N TEXT", and after a failed file call
// "; " and what failed and why (DetailText).
std::string SystemLogLine(std::string_view mode, const std::vector<std::string>& words, int code,
                          std::string_view text, const std::optional<ErrorDetail>& detail = {});

// How grave a notice is; the log's priority follows it.
enum class NoticeLevel { kWarning, kError };

// One line of what the run reports: its text and its level.
struct RunNotice {
  NoticeLevel level;
  std::string line;
};

// The run's warnings, in the order noted (taken from the file layer's list),
// then its run-time error when it ended in one.
std::vector<RunNotice> RunNotices(std::string_view mode, const std::vector<std::string>& words,
                                  const EndState& end);

// Each as one entry in the system log.
void LogNotices(std::span<const RunNotice> notices);
// Each as "doortally: LINE" on standard error, after the exit report, so a
// report that clears the terminal leaves them to be read.
void WriteNoticesToStandardError(std::span<const RunNotice> notices);

}  // namespace doortally
