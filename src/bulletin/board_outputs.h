// Every output that a play or /B publishes on this board: the door bulletin
// the command line names, and each further bulletin and web page that
// doortally.ini names, their paths resolved and checked before a play
// changes anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/publisher.h"
#include "bulletin/row_line.h"
#include "config/board_config.h"

namespace doortally {

// Each path checked by ResolveOutputPath against the board's own files
// (ProtectedBoardFiles); two outputs that name one file (through any link
// or spelling) are error 5, since one would overwrite the other. Callers'
// names are shown so that they form no code of `codes`; `banner` closes
// each bulletin.
// Error 5 when two of `targets` (an output's path with its links followed)
// name one file, through any link or spelling.
void RefuseOutputsNamedTwice(const std::vector<ResolvedPath>& targets);

std::vector<Output> BoardOutputs(const std::string& door_bulletin_path, const BoardConfig& config,
                                 std::string_view banner, DisplayCodes codes);

}  // namespace doortally
