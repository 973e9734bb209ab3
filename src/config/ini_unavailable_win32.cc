// The Windows build has no INI parser: Debian ships inih for Linux only. The
// readers of doortally.ini and of the boards' INI door files call this in
// its place, and the run ends with a clear error instead of reading nothing.
#include <ini.h>

#include "files/account_names.h"
#include "files/file.h"
#include "files/process_account.h"
#include "files/run_error.h"

extern "C" int ini_parse_stream(ini_reader, void*, ini_handler, void*) {
  using namespace doortally;
  // Named by its kind: the parser is not given the file's name.
  const std::string what = "an INI file";
  throw RunError{
      kAccessDenied,
      ErrorDetail{FileOp::kRead, what, what, "this Windows build of DoorTally has no INI reader",
                  "import the door names from the board's JSON or TOML file, or "
                  "run the import on Linux",
                  CurrentFolderForMessage(), AccountText(EffectiveAccount())}};
}
