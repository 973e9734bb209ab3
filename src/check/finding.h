// What a check of a board finds: one line each, for a sysop to read. A
// finding says what was found where, why it matters, and the fix; the shell
// turns it into the line that --check prints.
#pragma once

#include <string>
#include <vector>

namespace doortally {

enum class Verdict {
  kOk,     // as a play needs it
  kNote,   // worth knowing, nothing wrong
  kFault,  // a play goes wrong, or the board is open to harm
};

struct Finding {
  Verdict verdict;
  std::string where;   // the file or folder, as the sysop would type it
  std::string what;    // what was found, and why it matters
  std::string fix;     // what to do about it; empty for an ok line
  int play_error = 0;  // the error a play would end with; 0: none
};

using Findings = std::vector<Finding>;

}  // namespace doortally
