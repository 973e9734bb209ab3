// The report with which every run ends: the banner and, after a run-time
// error, "ERROR :" with the error's words. It is DoorTally's only output in
// play and reset mode, and its only error output in every mode.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/charset.h"
#include "files/run_error.h"
#include "text/short_string.h"

namespace doortally {

struct EndState {
  EndState() = default;
  EndState(int code, bool error, std::string text = {})  // NOLINT: {code, error} reads well
      : exit_code(code), run_error(error), message(std::move(text)) {}

  int exit_code = 0;
  bool run_error = false;  // a halt with a nonzero code prints no error line
  std::string message;     // the error's text when it is not the table's
  // What failed and why, for the log and standard error only: the report
  // keeps the table's words.
  std::optional<ErrorDetail> detail;
};

// The error table's text for a run-time error number.
Text ErrorMessageFor(int code);
// The text of the error line: the end's own message, else the table's.
std::string ErrorText(const EndState& end);

// What the report writes to standard output: the banner, the `notes` (the
// usage text of --help), the error line; on a terminal after a cleared
// screen and in the current attribute's colours, reset afterwards, else the
// text lines alone.
std::string ExitReportText(const EndState& end, std::string_view banner, bool on_terminal,
                           std::span<const std::string_view> notes = {},
                           Charset charset = Charset::kUtf8);

// Sends the report to standard output, the one place it is seen: the
// console's cells reach a terminal only while the editor runs.
void ExitReport(const EndState& end, std::string_view banner,
                std::span<const std::string_view> notes = {}, Charset charset = Charset::kUtf8);

}  // namespace doortally
