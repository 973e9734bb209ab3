// What a run says of its faults beyond the exit report: its warnings and its
// run-time error, each as one line in the system log and the same line on
// standard error. A board's batch throws DoorTally's output away (on a
// caller's screen it would do harm), so without the log a failed play is
// never seen. Ident "doortally", facility user, priority warning or error;
// with no log socket nothing is logged and the run ends as it would have.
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

// One line of what the run reports: its text and its priority in the log.
struct RunNotice {
  int priority;  // LOG_WARNING or LOG_ERR
  std::string line;
};

// The run's warnings, in the order noted (taken from the file layer's list),
// then its run-time error when it ended in one.
std::vector<RunNotice> RunNotices(std::string_view mode, const std::vector<std::string>& words,
                                  const EndState& end);

void LogNotices(std::span<const RunNotice> notices);
// Each as "doortally: LINE" on standard error, after the exit report, so a
// report that clears the terminal leaves them to be read.
void WriteNoticesToStandardError(std::span<const RunNotice> notices);

}  // namespace doortally
