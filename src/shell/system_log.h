// Run-time errors in the system log. A board's batch throws DoorTally's
// output away (on a caller's screen it would do harm), so without this a
// failed play is never seen. One line per failed run, ident "doortally",
// facility user, priority error; with no log socket nothing is written and
// the run ends as it would have. A run's warnings (run_warnings.h) go there
// too, at priority warning, and to standard error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace doortally {

// "MODE mode, arguments WORDS: error N TEXT".
std::string SystemLogLine(std::string_view mode, const std::vector<std::string>& words, int code,
                          std::string_view text);

void LogRunError(std::string_view mode, const std::vector<std::string>& words, int code,
                 std::string_view text);

// "MODE mode, arguments WORDS: warning: TEXT", in the log and on standard
// error.
void LogRunWarning(std::string_view mode, const std::vector<std::string>& words,
                   std::string_view text);

}  // namespace doortally
