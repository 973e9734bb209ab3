// The part of --check that a play's arguments add: the door as the play
// would count it, the caller it would record, and whether its bulletin can
// be replaced, each judged by the rule the play runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "check/board_check.h"
#include "check/board_judge.h"
#include "check/output_check.h"
#include "doorlist/door_record.h"

namespace doortally {

// `records` is the door list as read (nothing when it could not be),
// `outputs` what the board's outputs are checked against, `here` the
// board's folder.
void CheckPlay(const CheckRequest& request, const PlayArguments& play,
               const std::optional<std::vector<DoorRecord>>& records, const OutputRules& outputs,
               BoardJudge& judge, const std::string& here, Findings& out);

}  // namespace doortally
