// The board's drop file, from which a play takes the caller's name: DOOR.SYS
// (line 10, the real name or what the board puts there; line 36, the handle)
// or, on boards that write only that, DOOR32.SYS (line 6 the real name, line
// 7 the handle). The name is outside input that every later caller of the
// bulletin will display, so it is made harmless before it is stored. The
// node number (DOOR.SYS line 4, DOOR32.SYS line 11) goes into the history.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/short_string.h"

namespace doortally {

inline constexpr std::string_view kDropFileName = "DOOR.SYS";
inline constexpr std::string_view kDoor32FileName = "DOOR32.SYS";
// A drop-file line keeps this many characters; the rest is passed over.
inline constexpr std::size_t kDropLineLimit = 255;

// Which of the caller's names a play stores.
enum class CallerChoice {
  kBoardDefault,  // DOOR.SYS line 10; DOOR32.SYS line 7, else 6
  kHandle,        // DOOR.SYS line 36, else 10; DOOR32.SYS line 7, else 6
  kRealName,      // DOOR.SYS line 10; DOOR32.SYS line 6
};

// The caller's name from the drop file that `drop_path` names: a plain file
// named DOOR.SYS or DOOR32.SYS in any letter case (any other name is error
// 3), or a folder, where DOOR.SYS (its exact name or a case variant) is read
// or, when there is none, DOOR32.SYS. The line that `choice` picks, or its
// fallback when that one is blank or missing, made safe as
// CallerNameFromLine says. Empty when the file has too few lines or the
// folder holds no drop file; error 3 when the path names neither.
Text ReadDoorSysUser(const std::string& drop_path,
                     CallerChoice choice = CallerChoice::kBoardDefault);

// What a play takes from the drop file, read once.
struct DropFileFacts {
  Text caller;  // as ReadDoorSysUser says
  // DOOR.SYS line 4, DOOR32.SYS line 11: a whole number from 0 to 65535,
  // blanks around it allowed; nothing when the line is missing or holds
  // anything else.
  std::optional<int> node;
};
DropFileFacts ReadDropFile(const std::string& drop_path,
                           CallerChoice choice = CallerChoice::kBoardDefault);

// A drop-file line made safe: cut to 255 characters (a character cut in two
// at the end of UTF-8 text is dropped); UTF-8 holding non-ASCII decoded,
// upper-cased by Unicode's simple mapping where code page 437 has the capital,
// and converted to CP437; other text taken as CP437 bytes, letters a to z in
// capitals; control characters as blanks.
Text CallerNameFromLine(std::string_view line);

}  // namespace doortally
