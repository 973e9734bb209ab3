#include <string>
#include <string_view>

#include "doorlist/board_door_files.h"
#include "doorlist/door_import.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"

namespace doortally::fuzz {

// The first byte picks the board ('0' to '3': xtrn.ini, chains.json,
// doors.ini, doors.toml); the rest is its file, read as /I reads it. A
// damaged file is a refusal, never a crash, and every name it gives is
// stored as a name the editor could have typed.
int FuzzBoardDoorFile(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr BoardDoorFile kFormats[] = {BoardDoorFile::kSynchronet, BoardDoorFile::kWwiv,
                                        BoardDoorFile::kMagicka, BoardDoorFile::kEnvy};
  const BoardDoorFile format = kFormats[data[0] % 4];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  try {
    for (const std::string& name : BoardDoorNames(format, text)) {
      const DoorNameText stored = StoredDoorName(name);
      for (char c : stored.view()) {
        const auto byte = static_cast<unsigned char>(c);
        FUZZ_CHECK(byte >= 32 && byte != 127);      // no control character stored
        FUZZ_CHECK(!(byte >= 'a' && byte <= 'z'));  // in capitals
      }
      FUZZ_CHECK(stored.empty() || stored[0] != ' ');
    }
  } catch (const DamagedDoorFile& damage) {
    FUZZ_CHECK(!damage.reason.empty());
  }
  return 0;
}

}  // namespace doortally::fuzz
