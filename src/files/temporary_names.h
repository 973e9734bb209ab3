// The temporary names beside a file being replaced, shared by atomic_file.cc
// and its platform files.
#pragma once

#include <string>

namespace doortally {

// The temporary names of a target, hidden beside it so that the move never
// crosses a file system: the fixed one first, then others of the same
// pattern for when that one is taken by something that may not be removed.
inline constexpr int kTemporaryNames = 64;
std::string TemporaryName(const std::string& target, int attempt);

// Removes what holds the temporary name `path`, unless it is a folder (a
// link is removed, never followed or opened). True when the name is free now.
bool RemoveTemporaryName(const std::string& path);

}  // namespace doortally
