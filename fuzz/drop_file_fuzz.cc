#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "files/file.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "play/drop_file.h"
#include "private_folder.h"

namespace doortally::fuzz {

// The bytes become a DOOR.SYS in a private directory, read as a play reads it.
int FuzzDropFile(const std::uint8_t* data, std::size_t size) {
  static const std::string directory = MakePrivateFolder("doortally-fuzz-");
  // Registered after `directory` exists, so it runs before it is destroyed.
  static const bool cleanup_registered = std::atexit([] {
                                           std::error_code ignored;
                                           std::filesystem::remove_all(directory, ignored);
                                         }) == 0;
  FUZZ_CHECK(cleanup_registered);
  const std::string path = directory + "/DOOR.SYS";
  {
    File file = File::Open(path, Access::kCreate);
    file.Write(data, size);
    file.Close();
  }
  // Each choice of name reads to its own line (36 for the handle).
  for (const CallerChoice choice :
       {CallerChoice::kBoardDefault, CallerChoice::kHandle, CallerChoice::kRealName}) {
    const Text name = ReadDoorSysUser(directory, choice);
    for (char c : name.view()) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK(byte >= 32 && byte != 127);      // no control character survives
      FUZZ_CHECK(!(byte >= 'a' && byte <= 'z'));  // stored in capitals
    }
  }
  return 0;
}

}  // namespace doortally::fuzz
