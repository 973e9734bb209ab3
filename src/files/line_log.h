// A log of lines that several runs write: a line appended there whole or not
// at all, in one write at the file's end (O_APPEND) that is undone when it
// fails or stops short; and its oldest lines dropped by an atomic replace.
// The play history is such a file; it lies in the board's folder, which node
// accounts may write and where root may run too, so its path is walked by
// the link rule (path_walk.h).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/file.h"

namespace doortally {

// Appends `line`, which ends in "\n", to the plain file `path`, making the
// file when there is none (0666 less the umask and, made by root, the owner
// and group of its folder, as a new replaced file gets). The caller holds the
// lock under which every append to the file is made, so no other line comes
// in between. A file that does not end in a line end (one cut short by a
// crash) gets one in the same write, so that the new line is never glued to
// the torn rest. Anything but a plain file at the path, a link the rule
// refuses, or a file with other names (hard links, which the append would
// change too) is error 5. A write that fails or stops short is taken back:
// the file is cut to its length before it, and the write's error raised.
void AppendLine(const std::string& path, std::string_view line);

// Where the lines to keep begin in the log open as the File, read from it;
// nothing to keep it as it is.
using FirstKeptLine = std::function<std::optional<std::uint64_t>(const File&)>;

// Drops the oldest lines of the plain file `path`, links followed by the
// rule: `first_kept` reads the file and says from where it is kept, and the
// file is then replaced, atomically, by one holding its bytes from there on,
// with the file's access, owner and group; a link to it stays. The caller
// holds the lock under which the log is appended to; the lock file beside
// the log (lock_file.h) keeps the name of the replacement's temporary file,
// so that one left by a run killed meanwhile goes with the next. Nothing is
// done while there is no plain file at the path.
void DropOldLines(const std::string& path, const FirstKeptLine& first_kept);

}  // namespace doortally
