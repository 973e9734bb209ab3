// doortally --check: the board of the current folder looked at as a play
// would meet it, and with a play's arguments that play too, changing
// nothing (no file written, no lock file made, no lock taken, nothing
// counted). Every rule it reports is the one the program runs: the lookups
// and the link rule of the file layer, the lock files' access, the
// template's reader and row lines, doortally.ini's reader and the output
// rules of its bulletins, the drop-file reader.
#pragma once

#include <optional>
#include <string>

#include "bulletin/row_line.h"
#include "check/finding.h"
#include "play/drop_file.h"

namespace doortally {

// The arguments of the play to check, the door number converted as a play
// converts it.
struct PlayArguments {
  std::string node_dir;
  std::string door_text;  // as given
  int door = 0;
  std::string bulletin;
};

struct CheckRequest {
  std::optional<PlayArguments> play;
  // The settings a play would run under, and how they were set (" unset",
  // "=handle").
  CallerChoice caller = CallerChoice::kBoardDefault;
  DisplayCodes codes = DisplayCodes::kNone;
  std::string caller_setting;
  std::string codes_setting;
};

Findings CheckBoard(const CheckRequest& request);

}  // namespace doortally
