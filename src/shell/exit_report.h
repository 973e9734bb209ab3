// The report with which every run ends: the banner and, after a run-time
// error, "ERROR :" with the error's words. It is DoorTally's only output in
// play and reset mode, and its only error output in every mode.
#pragma once

#include <string>

#include "text/short_string.h"

namespace doortally {

struct EndState {
  int exit_code = 0;
  bool run_error = false;  // a halt with a nonzero code prints no error line
};

// The error table's text for a run-time error number.
Text ErrorMessageFor(int code);

// What the report writes to standard output: on a terminal, a cleared screen
// and the text in the current attribute's colours, reset afterwards; else the
// text lines alone.
std::string ExitReportText(const EndState& end, std::string_view banner, bool on_terminal);

// Sends the report to standard output, the one place it is seen: the
// console's cells reach a terminal only while the editor runs.
void ExitReport(const EndState& end, std::string_view banner);

}  // namespace doortally
