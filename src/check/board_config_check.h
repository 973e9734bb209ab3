// The board's doortally.ini as runs meet it: whether they obey it (the file
// layer's rule of who may change it, and the reader's rules of its lines),
// the history it keeps and its folder, and each further bulletin's template,
// output and web page, all judged for the accounts that play.
#pragma once

#include <string>

#include "bulletin/row_line.h"
#include "check/board_judge.h"
#include "check/finding.h"
#include "config/board_config.h"

namespace doortally {

// Findings about doortally.ini for a list whose doors 1 to `doors_listed`
// are in use; `door_bulletin` is the play's bulletin path (empty without a
// play), which no output of the file may name too. Returns the settings a
// play would run under: the defaults when there is no file, or it is
// refused.
BoardConfig CheckBoardConfig(int doors_listed, const std::string& door_bulletin, DisplayCodes codes,
                             BoardJudge& judge, const std::string& here, Findings& out);

}  // namespace doortally
