#include "bulletin/board_files.h"

#include <optional>
#include <span>

#include "bulletin/door_bulletin.h"
#include "doorlist/door_list_file.h"
#include "files/lock_file.h"
#include "files/run_error.h"
#include "play/history_stats.h"

namespace doortally {
namespace {

BoardFile BoardFileAt(const std::string& path) { return {DirectoryOf(path), BaseNameOf(path)}; }

// The file that `board_file`'s lookup finds, or nothing.
std::optional<FileInfo> FoundBoardFile(const BoardFile& board_file) {
  const std::string_view name = board_file.name;
  try {
    const std::optional<FoundFile> found =
        FindFirstPlainFile(board_file.folder, std::span(&name, 1));
    if (found) return found->info;
  } catch (const RunError&) {
    if (!board_file.refusal_finds_none) throw;
  }
  return std::nullopt;
}

// True when `target` is one of `board_files`, compared as files (through any
// link, hard link or spelling), or a name in one's folder that its lookup
// could take for it.
bool NamesABoardFile(const ResolvedPath& target, const std::vector<BoardFile>& board_files) {
  const std::string name = BaseNameOf(target.path);
  std::optional<std::optional<FileInfo>> target_folder;
  for (const BoardFile& board_file : board_files) {
    if (!EqualIgnoringCase(name, board_file.name)) continue;
    if (!target_folder) target_folder = StatPath(DirectoryOf(target.path));
    const std::optional<FileInfo> folder = StatPath(board_file.folder);
    if (*target_folder && folder && SameFile(**target_folder, *folder)) return true;
  }
  if (!target.info) return false;  // nothing there yet, so none of them
  for (const BoardFile& board_file : board_files) {
    if (!board_file.by_identity) continue;
    if (!board_file.found) board_file.found = FoundBoardFile(board_file);
    if (*board_file.found && SameFile(**board_file.found, *target.info)) return true;
  }
  return false;
}

// The board's own files but the history and its summary.
std::vector<BoardFile> FilesBesideTheHistory(const BoardConfig& config) {
  std::vector<BoardFile> files = {{".", std::string(kDoorListName)},
                                  {".", std::string(kTemplateName)}};
  const bool sets_anything =
      !config.bulletins.empty() || config.history_kept() || config.door_bulletin_web_page;
  files.push_back({".", std::string(kBoardConfigName), sets_anything});
  for (const ExtraBulletin& bulletin : config.bulletins) {
    files.push_back(BoardFileAt(bulletin.template_path));
  }
  return files;
}

}  // namespace

std::vector<BoardFile> ProtectedBoardFiles(const BoardConfig& config) {
  std::vector<BoardFile> files = FilesBesideTheHistory(config);
  if (config.history_kept()) {
    for (const std::string& path :
         {config.history.path, config.history.path + std::string(kSummarySuffix)}) {
      BoardFile file = BoardFileAt(path);
      file.refusal_finds_none = true;
      files.push_back(std::move(file));
    }
  }
  return files;
}

void CheckHistoryPaths(const BoardConfig& config) {
  if (!config.history_kept()) return;
  const std::string history = config.history.path;
  const std::string summary = history + std::string(kSummarySuffix);
  const std::vector<BoardFile> others = FilesBesideTheHistory(config);
  for (const std::string& path : {history, summary}) {
    std::optional<ResolvedPath> target;
    try {
      target = FollowLinks(path);
    } catch (const RunError&) {
      // A link another account planted, say: the append refuses it in its
      // turn, after the count, which a refusal here would lose.
      continue;
    }
    if (NamesABoardFile(*target, others) || NamesALockFile(target->path)) {
      RaiseRefusal(kAccessDenied, FileOp::kWrite, target->path,
                   "the history would be written into one of the board's own files (the door "
                   "list, doortally.ini or a template) or a lock file",
                   "name another file in [history] file of " + std::string(kBoardConfigName));
    }
  }
}

ResolvedPath ResolveOutputPath(const std::string& path, const std::vector<BoardFile>& board_files) {
  ResolvedPath target = FollowLinks(path);
  // Nor may it name a lock file: replacing one would part its writers.
  if (NamesABoardFile(target, board_files) || NamesALockFile(target.path)) {
    RaiseRefusal(kAccessDenied, FileOp::kReplace, target.path,
                 "it is one of the board's own files (the door list, doortally.ini, the "
                 "history or a template) or a lock file",
                 "name another file as the bulletin");
  }
  return target;
}

}  // namespace doortally
