// The board's drop file DOOR.SYS: DoorTally reads only its tenth line, the
// caller's name. The name is outside input that every later caller of the
// bulletin will display, so it is made harmless before it is stored.
#pragma once

#include <string>
#include <string_view>

#include "text/short_string.h"

namespace doortally {

inline constexpr std::string_view kDropFileName = "DOOR.SYS";
inline constexpr int kCallerNameLine = 10;

// The caller's name from DOOR.SYS in `directory` (its exact name or a case
// variant): line 10, cut to 255 characters, UTF-8 taken into CP437, control
// characters as blanks, letters a to z in capitals. Empty when the file has
// fewer lines or is not there; error 3 when the directory does not exist.
Text ReadDoorSysUser(const std::string& directory);

// Line 10 of a drop file's bytes made safe as above; for tests and fuzzing.
Text CallerNameFromLine(std::string_view line);

}  // namespace doortally
