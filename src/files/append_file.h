// Appending one line to a file that several runs write, so that the line is
// there whole or not at all: one write at the file's end (O_APPEND), undone
// when it fails or stops short. The play history is such a file; it lies in
// the board's folder, which node accounts may write and where root may run
// too, so its path is walked by the link rule (path_walk.h).
#pragma once

#include <string>
#include <string_view>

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

}  // namespace doortally
