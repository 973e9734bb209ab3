// The part of a log's append that is the same on every platform (the
// system calls are line_log_posix.cc's and line_log_win32.cc's).
#pragma once

#include <string>
#include <string_view>

#include "files/file.h"

namespace doortally {

// The bytes that append `line` to `file` (whose stat is `info`, opened as
// `path`): a line end first when a torn last line lacks one. Error 5 for a
// file with other names, which an append would change too.
std::string BytesToAppend(const std::string& path, const File& file, const FileInfo& info,
                          std::string_view line);

}  // namespace doortally
