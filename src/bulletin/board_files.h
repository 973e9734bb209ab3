// The board's own files, which no output of a run may name: replacing one
// with a bulletin would lose the board's data or settings. They are the door
// list, doortally.ini, the door bulletin's template, the history and its
// summary, and every template that doortally.ini names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/board_config.h"
#include "files/file.h"

namespace doortally {

struct BoardFile {
  std::string folder;  // "." for the current directory
  std::string name;    // looked up there by its exact name or a case variant
  // Also compared as a file: false for doortally.ini on a board that sets
  // nothing, so that a play there looks for no file it did not before; its
  // name is still refused, and a link to it names it.
  bool by_identity = true;
  // A lookup the file layer refuses (another account's link in its place)
  // counts as no file, instead of refusing the run before its count: true
  // for the history, whose append refuses it after the count, and for its
  // summary, a shortcut that reads pass over.
  bool refusal_finds_none = false;
  // The file its lookup found (nothing: none), kept by the first check that
  // looks, so that the paths of a run's outputs are checked against one
  // lookup of each board file.
  mutable std::optional<std::optional<FileInfo>> found = std::nullopt;
};

std::vector<BoardFile> ProtectedBoardFiles(const BoardConfig& config);

// `path` with its links followed (as FollowLinks does), checked before a
// play changes anything: a path that names one of `board_files` (the same
// file through any link, hard link or spelling, or in its folder a name
// that their case-insensitive lookup could find) is error 5, and so is a
// link on the way to one that the rule of FollowLinks refuses, and a path
// that names a lock file (lock_file.h).
ResolvedPath ResolveOutputPath(const std::string& path, const std::vector<BoardFile>& board_files);

// Checked before a run changes anything: the history and its summary (a
// play appends to the one, its trim and every read may replace the other)
// name none of the board's other files (as ResolveOutputPath tells) nor a
// lock file, else error 5. A path that cannot be followed is left to the
// append, which reports it after the count. Nothing while the history is off.
void CheckHistoryPaths(const BoardConfig& config);

}  // namespace doortally
