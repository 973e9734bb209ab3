#include "shell/system_log.h"

#include <syslog.h>

namespace doortally {

std::string SystemLogLine(std::string_view mode, const std::vector<std::string>& words, int code,
                          std::string_view text) {
  std::string line = std::string(mode) + " mode, arguments";
  for (const std::string& word : words) line += " " + word;
  line += ": error " + std::to_string(code) + " " + std::string(text);
  return line;
}

void LogRunError(std::string_view mode, const std::vector<std::string>& words, int code,
                 std::string_view text) {
  // LOG_PID tells the nodes apart; no LOG_CONS: a missing log is no error.
  openlog("doortally", LOG_PID, LOG_USER);
  syslog(LOG_ERR, "%s", SystemLogLine(mode, words, code, text).c_str());
  closelog();
}

}  // namespace doortally
