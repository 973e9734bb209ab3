// inih's entry point on Windows, where Debian has no build of the library:
// the readers of doortally.ini and of the boards' INI door files call it as
// on Linux, and ini_stream.cc reads as the library does.
#include <ini.h>

#include "text/ini_stream.h"

extern "C" int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user) {
  return doortally::ParseIniStream(reader, stream, handler, user);
}
