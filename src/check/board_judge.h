// The judge of a board's files and folders for the accounts that play:
// what each of them may do there (read, write, search, make the lock files),
// who else may change them, the lock files' own access against the rule by
// which DoorTally makes them, the folders above the board, and what runs
// killed mid-write left behind. Each judgment adds findings; nothing is
// changed, no lock is taken and no file is made.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/accounts.h"
#include "check/finding.h"
#include "files/file.h"
#include "files/file_info.h"

namespace doortally {

class BoardJudge {
 public:
  BoardJudge(std::vector<Account> players, Findings& out)
      : players_(std::move(players)), out_(out) {}

  const std::vector<Account>& players() const { return players_; }

  // A fault when a player may not do all of `want` with `info` (the file or
  // folder `where`): `why` says what a play needs it for, and a play then
  // ends with `play_error`.
  void Require(const std::string& where, const FileInfo& info, int want, const std::string& why,
               int play_error = 5);
  // A note for the players that may write the file `file` but not its
  // folder `folder_where`: their plays rewrite it in place, where callers
  // may see it half written.
  void RewrittenInPlace(const std::string& folder_where, const FileInfo& folder,
                        const FileInfo& file);
  // A fault when any account may write `where`; a note for a folder that
  // its group may write but that is not set-group-ID.
  void Exposure(const std::string& where, const FileInfo& info);
  // A fault for each folder above `folder` (relative to the folder `here`)
  // that a player other than root may write: it could swap a board folder
  // for a link.
  void FoldersAbove(const std::string& here, const std::string& folder);
  // A fault for each symbolic link in the steps of `path` (as written) that
  // this account follows but the link rule refuses to another player: the
  // sysop's own link in a folder owned by another account, say.
  void LinksOnTheWay(const std::string& path);
  // The lock file `suffix` beside `guarded` (its links followed): its
  // access against what DoorTally gives a new one, the players' access to
  // it or, while there is none, to its folder (when `needed`), and what its
  // note says of a temporary file left behind.
  // `also_replaced` are the other files its writers replace under its lock
  // (the list's backup), whose leftovers it notes too.
  void LockFileBeside(const ResolvedPath& guarded, std::string_view suffix, bool needed,
                      const std::vector<std::string>& also_replaced = {});
  // A file that plays replace under its own lock file (`target`, shown as
  // `shown`, in the folder `folder_where`): who else may change it, when it
  // is there, and its folder; the folders above it; its lock file.
  void ReplacedUnderItsLock(const std::string& here, const std::string& shown,
                            const ResolvedPath& target, const std::string& folder_where,
                            const FileInfo& folder);

 private:
  // Temporary names of each of `targets` beside it, and the lock file's
  // note of a pending one.
  void Leftovers(const std::vector<std::string>& targets, const std::string& pending);

  std::vector<Account> players_;
  Findings& out_;
  std::set<std::string> folders_judged_;
  std::set<std::pair<std::string, int>> required_;  // each fault once
};

}  // namespace doortally
