// DoorTally's settings from the environment. A value outside a setting's
// list ends the run before anything is touched, with a line that names the
// setting and the values it takes: a board's batch throws the output away,
// so a guess would go unseen for months.
#pragma once

#include <optional>
#include <string>

#include "bulletin/row_line.h"
#include "console/charset.h"
#include "play/drop_file.h"

namespace doortally {

// The exit status of a setting with a wrong value (EX_CONFIG of sysexits.h;
// no number of the error table).
inline constexpr int kBadSetting = 78;

struct BadSetting {
  std::string message;  // the error line's text
};

inline constexpr const char* kCallerSetting = "DOORTALLY_CALLER";

// DOORTALLY_CALLER: unset or empty, "handle" or "real".
CallerChoice CallerSetting();

inline constexpr const char* kCodesSetting = "DOORTALLY_CODES";

// The codes the board expands in the bulletin, which callers' names must not
// form: DOORTALLY_CODES unset, empty or "none", "synchronet" (@-codes) or
// "pipe" (pipe codes).
DisplayCodes CodesSetting();

inline constexpr const char* kSecondsSetting = "DOORTALLY_SECONDS";

// How long the caller was in the door, as the wrapper that timed it says:
// DOORTALLY_SECONDS, a whole number of seconds; nothing when it is unset or
// empty.
std::optional<long long> SecondsSetting();

// The editor's charset: DOORTALLY_CHARSET ("cp437" or "utf-8", any letter
// case), or when it is unset or empty, what TERM names.
Charset CharsetSetting();

}  // namespace doortally
