// The door bulletin that callers read: the sysop's ANSI template qtbull.ans
// copied line by line, its next row line turned into the row of each door in
// turn from door 1 up to the first free slot, the template started again from
// its top whenever it runs out before a row line, the row lines left over
// blanked, and one closing line with the banner. Lines end with CR LF.
//
// The new bulletin replaces the old one atomically, so callers and other
// nodes see the old bulletin or the new one, never a part of either; only
// where this account may write the bulletin but not its folder is it
// written over in place (file_rewrite.h), with a warning.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/row_line.h"
#include "doorlist/door_list_file.h"
#include "files/file.h"

namespace doortally {

inline constexpr std::string_view kTemplateName = "qtbull.ans";

// The bulletin path with its links followed (as FollowLinks does), checked
// before a play changes anything: a path that names the door list or the
// template (the same file, or in the current directory a name that their
// case-insensitive lookup could find) is error 5, and so is a link on the
// way to either of them that the rule of FollowLinks refuses, and a path that
// names a lock file (lock_file.h).
ResolvedPath ResolveBulletinPath(const std::string& bulletin_path);

// The template open as `file`, read once as a build reads it: each line
// (without its line end) with where its placeholders stand.
std::vector<TemplateLine> ReadTemplate(File file);

// Rebuilds the bulletin at `bulletin` from the template of the current
// directory (its exact name or a case variant) and the door list, read in one
// go under the shared lock; the closing line is three blanks and `banner`.
// A missing template is error 2 before the bulletin is touched, anything but
// a plain file where the bulletin goes error 5. Builds of one bulletin run
// one at a time from the read of the list to the move into place, so the
// last bulletin moved there shows the list's last state. A play that has to
// wait for its turn builds only if no build in between read the list with
// its play counted: each build records, once its bulletin is in place, the
// list's version it read. On any failure or user break the previous bulletin
// stays as it was and no temporary file is left.
//
// `recorded` is the batch in which a play was just recorded, still holding
// its exclusive lock: the build's read of the list joins that batch when no
// other build of the bulletin is under way, so the play never waits for the
// lock a second time.
//
// Callers' names are shown so that they form no code of `codes`, the set
// the board expands in the bulletin (ShownPlayerName).
void BuildBulletin(const ResolvedPath& bulletin, std::string_view banner,
                   std::optional<DoorListFile> recorded = std::nullopt,
                   DisplayCodes codes = DisplayCodes::kNone);
// The same with the path resolved and checked first.
void BuildBulletin(const std::string& bulletin_path, std::string_view banner,
                   DisplayCodes codes = DisplayCodes::kNone);

}  // namespace doortally
