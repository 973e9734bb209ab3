// Standard output and standard error, as the exit report and the run's
// notices use them: whether one is a terminal, and writing a whole text to
// one without outliving a user break (write_all_posix.h says how).
#pragma once

#include <string_view>

namespace doortally {

enum class StandardStream { kOutput, kError };

bool IsTerminal(StandardStream stream);
// Writes all of `bytes`; false when the reader takes no more (closed, hung
// up) or a user break cut the write. After a break the text still goes out
// to a reader that keeps taking some of it.
bool WriteToStream(StandardStream stream, std::string_view bytes);

}  // namespace doortally
