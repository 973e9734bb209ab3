// An output that a play replaces (the door bulletin, a further bulletin, a
// web page) judged as the play resolves and writes it: the link rule, the
// rule that it names none of the board's own files, its folder, and what
// the accounts that play may do there, its lock file and leftovers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/board_files.h"
#include "check/board_judge.h"
#include "check/finding.h"
#include "config/board_config.h"

namespace doortally {

// What every output of a board is checked against: the board's own files as
// its doortally.ini makes them, and how the findings name them.
struct OutputRules {
  std::vector<BoardFile> board_files;
  std::string board_files_named;  // "the door list, the template or a lock file"
};

OutputRules OutputRulesOf(const BoardConfig& config);

// `where` with its links followed as a run follows them; a link the rule
// refuses, or a loop, is a fault instead, saying what a run then does
// (`then`) and how to mend it (`fix`), and nothing is given.
std::optional<ResolvedPath> FollowLinksOrFault(const std::string& where, std::string_view then,
                                               std::string_view fix, Findings& out);

// `where` as findings name it: with the path its links lead to, where that
// is another.
std::string ShownPath(const std::string& where, const ResolvedPath& target);

// Findings about the output `where`, as written; `role` says which output it
// is ("the output of [bulletin top10]"), empty for the door bulletin.
void CheckOutput(const std::string& where, const std::string& role, const OutputRules& rules,
                 BoardJudge& judge, const std::string& here, Findings& out);

// The note for a file that the first play makes at `where`: its mode under
// this run's umask, and whether the board's other accounts may then read it.
Finding FileToBeMade(const std::string& where);

}  // namespace doortally
