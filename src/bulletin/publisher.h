// Publishing a run's outputs: the door bulletin, the further bulletins and
// the web pages, each rebuilt by its renderer (renderer.h) from one locked
// read of the door list and replaced atomically under its own writers' turn
// (writer_turn.h). The publishing is here alone; no output copies it.
//
// Each output replaces its file atomically, so callers and other nodes see
// the old file or the new one, never a part of either; only where this
// account may write the file but not its folder is it written over in place
// (file_rewrite.h), with a warning.
#pragma once

#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "bulletin/door_bulletin.h"
#include "bulletin/extra_bulletin.h"
#include "bulletin/renderer.h"
#include "bulletin/web_page_renderer.h"
#include "doorlist/door_list_file.h"
#include "files/file.h"

namespace doortally {

// Each renderer of renderer.h.
using Renderer = std::variant<DoorBulletin, ExtraBulletinRenderer, WebPageRenderer>;

struct Output {
  ResolvedPath target;  // resolved and checked (ResolveOutputPath)
  Renderer renderer;
};

// What the renderers need of the play history, read under the list's lock.
struct HistoryFigures {
  std::vector<PeriodStats> periods;
  std::vector<HistoryEntry> recent;
  LocalDate today;
};
using HistoryReader = std::function<HistoryFigures(const HistoryNeeds&)>;

// Rebuilds every output of `outputs`, no two of which name one file. Their
// renderers are opened first (a missing template is error 2 before any
// output is touched), anything but a plain file where one goes is error 5.
// The outputs' turns are taken in one fixed order (their lock files'
// identities), so runs that publish the same outputs never wait for each
// other in a ring. Builds of one output run one at a time from the read of
// the list to the move into place, so the last file moved there shows the
// list's last state. A play that has to wait for a turn builds that output
// only if no build in between read the list with its play counted: each
// build records, once its file is in place, the list's version it read. All
// outputs are rendered before the first is moved into place, so a failure
// or user break while rendering leaves every one as it was, and no
// temporary file is left.
//
// `recorded` is the batch in which a play was just recorded, still holding
// its exclusive lock: the read of the list joins that batch when no other
// build of any of the outputs is under way, so the play never waits for the
// lock a second time. `read_history`, when the renderers need anything of
// the history, is called inside the same shared lock of the list.
void Publish(std::vector<Output>& outputs, std::optional<DoorListFile> recorded = std::nullopt,
             const HistoryReader& read_history = nullptr);

}  // namespace doortally
