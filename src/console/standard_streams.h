// Standard output and standard error, as the exit report and the run's
// notices use them: whether one is a terminal, and writing a whole text to
// one without outliving a user break (write_all_posix.h says how).
#pragma once

#include <optional>
#include <string_view>

namespace doortally {

enum class StandardStream { kOutput, kError };

bool IsTerminal(StandardStream stream);
// How many columns wide the terminal `stream` goes to is; none when it is
// no terminal or the terminal cannot tell.
std::optional<int> TerminalColumns(StandardStream stream);
// Writes all of `bytes`; false when the reader takes no more (closed, hung
// up) or a user break cut the write. After a break the text still goes out
// to a reader that keeps taking some of it.
bool WriteToStream(StandardStream stream, std::string_view bytes);
// The same for output that is the run's result (/L's listing): a reader that
// takes no more ends the run with the write's run-time error, a user break
// with UserBreak.
void WriteResultToStream(StandardStream stream, std::string_view bytes);

}  // namespace doortally
