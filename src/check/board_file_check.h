// A board file that runs look up by name (the door list, a template),
// found as a run finds it, in which letter case, and the other spellings
// beside it that no run reads; and a template so found, judged for the
// accounts that play and its text checked as a build reads it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "check/board_judge.h"
#include "check/finding.h"
#include "check/template_check.h"
#include "files/file.h"

namespace doortally {

// The lookup of `name` in `folder` as a run makes it; a refusal on the way
// becomes a finding, and nothing is found.
std::optional<FoundFile> LookUpBoardFile(const std::string& folder, std::string_view name,
                                         Findings& out);

// Notes on the letter case `found` was found in for `name`, and on other
// spellings of it in `folder` that no run reads.
void NoteLetterCase(const std::string& folder, const FoundFile& found, std::string_view name,
                    Findings& out);

// The template `found` (looked up for `name` in `folder`): what the players
// may do with it, and its text as a build fills it with `rows`.
void CheckTemplateFile(const std::string& folder, std::string_view name, const FoundFile& found,
                       const TemplateRows& rows, DisplayCodes codes, BoardJudge& judge,
                       Findings& out);

}  // namespace doortally
