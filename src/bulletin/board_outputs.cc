/*
 * Turns the board's settings into the list of outputs a run publishes, each a resolved path paired
 * with a renderer. Nothing is rendered here: paths go through ResolveOutputPath one by one, and
 * the finished list is then compared pair by pair, so a clash is raised before the caller gets any
 * output.
 */
#include "bulletin/board_outputs.h"

#include <optional>

#include "bulletin/board_files.h"
#include "bulletin/door_bulletin.h"
#include "bulletin/extra_bulletin.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// Two existing files are compared by identity, which sees through hard links. When at least one is
// missing there is nothing to compare that way, so equal last names in one and the same folder
// decide; a folder that StatPath finds nothing for counts as different.
bool SameTarget(const ResolvedPath& a, const ResolvedPath& b) {
  if (a.path == b.path) return true;
  if (a.info && b.info) return SameFile(*a.info, *b.info);
  if (BaseNameOf(a.path) != BaseNameOf(b.path)) return false;
  const std::optional<FileInfo> folder_a = StatPath(DirectoryOf(a.path));
  const std::optional<FileInfo> folder_b = StatPath(DirectoryOf(b.path));
  return folder_a && folder_b && SameFile(*folder_a, *folder_b);
}

}  // namespace

void RefuseOutputsNamedTwice(const std::vector<ResolvedPath>& targets) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (SameTarget(targets[i], targets[j])) {
        RaiseRefusal(kAccessDenied, FileOp::kReplace, targets[i].path,
                     "two outputs of the board name this file, one would overwrite the other",
                     "give each bulletin and web page in doortally.ini a file of its own");
      }
    }
  }
}

std::vector<Output> BoardOutputs(const std::string& door_bulletin_path, const BoardConfig& config,
                                 std::string_view banner, DisplayCodes codes) {
  // One list serves every path below, since it keeps what its first lookups found.
  const std::vector<BoardFile> board_files = ProtectedBoardFiles(config);
  std::vector<Output> outputs;
  outputs.push_back(
      {ResolveOutputPath(door_bulletin_path, board_files), DoorBulletin(banner, codes)});
  if (config.door_bulletin_web_page) {
    // The web page gets a door bulletin renderer of its own, so neither output depends on the
    // other's template file.
    outputs.push_back(
        {ResolveOutputPath(*config.door_bulletin_web_page, board_files),
         WebPageRenderer(DoorBulletin(banner, codes), BaseNameOf(door_bulletin_path))});
  }
  for (const ExtraBulletin& bulletin : config.bulletins) {
    outputs.push_back({ResolveOutputPath(bulletin.output_path, board_files),
                       ExtraBulletinRenderer(bulletin, banner, codes)});
    if (bulletin.web_page_path) {
      outputs.push_back({ResolveOutputPath(*bulletin.web_page_path, board_files),
                         WebPageRenderer(ExtraBulletinRenderer(bulletin, banner, codes),
                                         BaseNameOf(bulletin.output_path))});
    }
  }
  if (outputs.size() > 1) {
    std::vector<ResolvedPath> targets;
    for (const Output& output : outputs) targets.push_back(output.target);
    RefuseOutputsNamedTwice(targets);
  }
  return outputs;
}

}  // namespace doortally
