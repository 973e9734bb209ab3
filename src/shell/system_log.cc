#include "shell/system_log.h"

#include <syslog.h>

#include "console/standard_streams.h"
#include "files/run_warnings.h"

namespace doortally {
namespace {

std::string LineHead(std::string_view mode, const std::vector<std::string>& words) {
  std::string line = std::string(mode) + " mode, arguments";
  for (const std::string& word : words) line += " " + word;
  return line;
}

}  // namespace

std::string SystemLogLine(std::string_view mode, const std::vector<std::string>& words, int code,
                          std::string_view text, const std::optional<ErrorDetail>& detail) {
  std::string line = LineHead(mode, words);
  line += ": error " + std::to_string(code) + " " + std::string(text);
  if (detail) line += "; " + DetailText(*detail);
  return line;
}

std::vector<RunNotice> RunNotices(std::string_view mode, const std::vector<std::string>& words,
                                  const EndState& end) {
  std::vector<RunNotice> notices;
  for (const std::string& warning : TakeRunWarnings()) {
    notices.push_back({LOG_WARNING, LineHead(mode, words) + ": warning: " + warning});
  }
  if (end.run_error) {
    notices.push_back(
        {LOG_ERR, SystemLogLine(mode, words, end.exit_code, ErrorText(end), end.detail)});
  }
  return notices;
}

void LogNotices(std::span<const RunNotice> notices) {
  if (notices.empty()) return;
  // LOG_PID tells the nodes apart; no LOG_CONS: a missing log is no error.
  openlog("doortally", LOG_PID, LOG_USER);
  for (const RunNotice& notice : notices) syslog(notice.priority, "%s", notice.line.c_str());
  closelog();
}

void WriteNoticesToStandardError(std::span<const RunNotice> notices) {
  std::string text;
  for (const RunNotice& notice : notices) text += "doortally: " + notice.line + "\n";
  if (!text.empty()) WriteToStream(StandardStream::kError, text);
}

}  // namespace doortally
