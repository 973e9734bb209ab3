/*
 * Composes the lines that tell of a run's warnings and its error, and writes such lines to
 * standard error. RunNotices gathers both kinds, each starting with LineHead's text, so every line
 * names the mode and arguments it belongs to.
 */
#include "shell/system_log.h"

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

// Mode "play" with the words "node1" and "7", code 2 and its table text gives "play mode,
// arguments node1 7: error 2 FILE NOT FOUND".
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
    notices.push_back({NoticeLevel::kWarning, LineHead(mode, words) + ": warning: " + warning});
  }
  if (end.run_error) {
    notices.push_back({NoticeLevel::kError,
                       SystemLogLine(mode, words, end.exit_code, ErrorText(end), end.detail)});
  }
  return notices;
}

void WriteNoticesToStandardError(std::span<const RunNotice> notices) {
  std::string text;
  for (const RunNotice& notice : notices) text += "doortally: " + notice.line + "\n";
  // Without notices nothing is written; otherwise all the lines go out in one call.
  if (!text.empty()) WriteToStream(StandardStream::kError, text);
}

}  // namespace doortally
