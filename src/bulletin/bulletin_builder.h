// Rebuilding the door bulletin alone: the door bulletin's renderer
// (door_bulletin.h) published as the only output of a run (publisher.h).
// board_outputs.h has every output of a board that doortally.ini sets up.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bulletin/door_bulletin.h"
#include "bulletin/row_line.h"
#include "bulletin/template_walk.h"  // ReadTemplate, for --check
#include "doorlist/door_list_file.h"
#include "files/file.h"

namespace doortally {

// The bulletin path with its links followed, checked before a play changes
// anything, as ResolveOutputPath checks it against a board that sets
// nothing up: error 5 when it names the door list, the template, the name
// doortally.ini or a lock file.
ResolvedPath ResolveBulletinPath(const std::string& bulletin_path);

// Rebuilds the bulletin at `bulletin` from the template of the current
// directory and the door list, as Publish rebuilds an output: a missing
// template is error 2 before the bulletin is touched, anything but a plain
// file where the bulletin goes error 5. `recorded` is the batch of a play
// just recorded (Publish). Callers' names are shown so that they form no
// code of `codes`.
void BuildBulletin(const ResolvedPath& bulletin, std::string_view banner,
                   std::optional<DoorListFile> recorded = std::nullopt,
                   DisplayCodes codes = DisplayCodes::kNone);
// The same with the path resolved and checked first.
void BuildBulletin(const std::string& bulletin_path, std::string_view banner,
                   DisplayCodes codes = DisplayCodes::kNone);

}  // namespace doortally
