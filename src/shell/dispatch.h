// Start-up and command dispatch: one mode per run, chosen by the command
// line, and the exit report at every end.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace doortally {

// The words of the command line: runs of characters above code 32, as the
// board's batch line gives them, whichever way the shell split its arguments.
std::vector<std::string> CommandWords(std::span<const char* const> arguments);

// Runs the mode the words select, ends with the exit report and gives the
// exit status: 0, the run-time error's number, or 255 after a user break.
int RunDoorTally(const std::vector<std::string>& words);

}  // namespace doortally
