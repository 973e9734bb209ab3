// An INI reader that reads as the inih library does (the build options of
// Debian's package: comments from ; or # at a line's start and from a ;
// after a blank, = or : between a key and its value, an indented line
// continuing the key above, a UTF-8 byte order mark passed over, lines of
// up to 199 bytes, every line read past an error and the first error's line
// returned). It stands in for the library where Debian has no build of it
// (Windows, ini_parse_win32.cc); elsewhere the library itself is linked, and
// the tests hold this one to it.
#pragma once

#include <ini.h>

namespace doortally {

// As ini_parse_stream: `reader` gives the lines of `stream`, `handler` is
// called with `user` for each key; 0, or the first line that is neither a
// comment, a [section] nor a key with its value, or whose handler gave 0.
int ParseIniStream(ini_reader reader, void* stream, ini_handler handler, void* user);

}  // namespace doortally
