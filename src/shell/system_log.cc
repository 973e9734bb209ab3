#include "shell/system_log.h"

#include <syslog.h>
#include <unistd.h>

#include "console/write_all.h"

namespace doortally {
namespace {

std::string RunHead(std::string_view mode, const std::vector<std::string>& words) {
  std::string line = std::string(mode) + " mode, arguments";
  for (const std::string& word : words) line += " " + word;
  return line + ": ";
}

void Log(int priority, const std::string& line) {
  // LOG_PID tells the nodes apart; no LOG_CONS: a missing log is no error.
  openlog("doortally", LOG_PID, LOG_USER);
  syslog(priority, "%s", line.c_str());
  closelog();
}

}  // namespace

std::string SystemLogLine(std::string_view mode, const std::vector<std::string>& words, int code,
                          std::string_view text) {
  return RunHead(mode, words) + "error " + std::to_string(code) + " " + std::string(text);
}

void LogRunError(std::string_view mode, const std::vector<std::string>& words, int code,
                 std::string_view text) {
  Log(LOG_ERR, SystemLogLine(mode, words, code, text));
}

void LogRunWarning(std::string_view mode, const std::vector<std::string>& words,
                   std::string_view text) {
  const std::string line = RunHead(mode, words) + "warning: " + std::string(text);
  Log(LOG_WARNING, line);
  WriteAll(STDERR_FILENO, "doortally: " + line + "\n");
}

}  // namespace doortally
