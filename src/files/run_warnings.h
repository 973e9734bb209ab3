// Warnings of a run that goes on: what the file layer did in a way that the
// sysop should know of although nothing failed. They are kept here and
// written by the shell when the run ends, which owns the system log.
#pragma once

#include <string>
#include <vector>

namespace doortally {

void NoteRunWarning(std::string text);
// The warnings noted since the last call, oldest first.
std::vector<std::string> TakeRunWarnings();

}  // namespace doortally
