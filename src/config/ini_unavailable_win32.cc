// The Windows build has no INI parser: Debian ships inih for Linux only. The
// readers of doortally.ini and of the boards' INI door files call this in
// its place, and the run ends with a clear error instead of reading nothing.
#include <ini.h>

#include "files/run_error.h"

extern "C" int ini_parse_stream(ini_reader, void*, ini_handler, void*) {
  doortally::RaiseRefusal(doortally::kAccessDenied, doortally::FileOp::kOpen, "an INI file",
                          "this Windows build of DoorTally cannot read INI files",
                          "remove doortally.ini from the board, or import the door names from "
                          "a board's JSON or TOML files, or on Linux");
}
