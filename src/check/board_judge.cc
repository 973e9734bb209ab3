/*
 * Works out from owners, modes and folder listings what each player may do with a path, and turns
 * refusals into findings, mostly with a ready command to mend them. ReplacedUnderItsLock joins the
 * steps for a file that plays replace: exposure of file and folder, the folders above, then the
 * lock file, whose check can end in Leftovers. The sets required_ and folders_judged_ last as long
 * as the judge, so outputs that share a folder share its findings when they share a judge.
 * Exposure and RewrittenInPlace keep no such record and report on each call.
 */
#include "check/board_judge.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "files/atomic_file.h"
#include "files/file.h"
#include "files/lock_file.h"
#include "files/process_account.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// Joins the wanted rights in a fixed order: read and write together give "read and write", search
// alone gives "enter".
std::string Verb(int want) {
  std::string verb;
  if (want & kWantRead) verb = "read";
  if (want & kWantWrite) verb += verb.empty() ? "write" : " and write";
  if (want & kWantSearch) verb += verb.empty() ? "enter" : " and enter";
  return verb;
}

// The chmod (and chgrp) that gives `account` `want` on `where`.
std::string FixFor(const Account& account, const FileInfo& info, int want,
                   const std::string& where) {
  const std::string letters = PermissionLetters(want);
  // The tests follow the order in which the system picks a permission class: owner, then group,
  // then others. An owner is judged by the owner bits alone, so widening the group bits would not
  // help it. An account without a uid matches no owner and goes on to the group test.
  if (account.uid == info.owner) return "chmod u+" + letters + " " + where;
  const bool in_group =
      std::find(account.groups.begin(), account.groups.end(), info.group) != account.groups.end();
  if (in_group) return "chmod g+" + letters + " " + where;
  // An account in no group leaves no name to put in the command, so the word GROUP stands there
  // for the sysop to fill in.
  const std::string group = account.groups.empty() ? "GROUP" : GroupName(account.groups.front());
  return "chgrp " + group + " " + where + " && chmod g+" + letters + " " + where +
         " (the board's group, which every node account is in)";
}

// Finds the path's entry by listing its folder, which tells of the name itself: a symbolic link
// shows as a link, as LinksOnTheWay and LockFileBeside need. The name must match in its exact
// letter case. Nothing is given when the folder cannot be listed or has no such entry.
std::optional<FolderEntry> EntryOf(const std::string& path) {
  const std::optional<std::vector<FolderEntry>> entries = FolderEntries(DirectoryOf(path));
  if (!entries) return std::nullopt;
  const std::string name = BaseNameOf(path);
  for (const FolderEntry& entry : *entries) {
    if (entry.name == name) return entry;
  }
  return std::nullopt;
}

}  // namespace

void BoardJudge::Require(const std::string& where, const FileInfo& info, int want,
                         const std::string& why, int play_error) {
  std::string refused;
  const Account* first = nullptr;
  for (const Account& player : players_) {
    if (MayAccess(player, info, want)) continue;
    refused += (refused.empty() ? "" : ", ") + player.label;
    if (!first) first = &player;
  }
  // The pair is put in the set only once somebody is refused. A later call with the same path and
  // the same `want` then adds nothing, even if its `why` is another, so the first reason given is
  // the one the sysop reads. The same path with another `want` is a finding of its own.
  if (!first || !required_.emplace(where, want).second) return;
  out_.push_back(
      {Verdict::kFault, where,
       refused + " may not " + Verb(want) + " it (" + OwnerAndMode(info) + "), and " + why,
       FixFor(*first, info, want, where), play_error});
}

void BoardJudge::RewrittenInPlace(const std::string& folder_where, const FileInfo& folder,
                                  const FileInfo& file) {
  std::string in_place;
  const Account* first = nullptr;
  for (const Account& player : players_) {
    // Replacing a file whole means making and renaming names in its folder, which takes both write
    // and search there. A player with both is passed over, and so is one that may not write the
    // file at all, which Require reports.
    if (!MayAccess(player, file, kWantWrite) ||
        MayAccess(player, folder, kWantWrite | kWantSearch)) {
      continue;
    }
    in_place += (in_place.empty() ? "" : ", ") + player.label;
    if (!first) first = &player;
  }
  if (!first) return;
  // One finding names all these players, but its command is worked out for the first of them
  // alone.
  out_.push_back({Verdict::kNote, folder_where,
                  in_place + " may write the bulletin but not this folder (" +
                      OwnerAndMode(folder) +
                      "): their plays rewrite it in place, with a warning in the log, and "
                      "callers may see it half written meanwhile (a bulletin with a second name, "
                      "or with run bits and another owner, is refused with error 5)",
                  FixFor(*first, folder, kWantWrite | kWantSearch, folder_where) +
                      ", to have it replaced whole"});
}

void BoardJudge::Exposure(const std::string& where, const FileInfo& info) {
  if (info.permissions & kOthersWrite) {
    out_.push_back({Verdict::kFault, where,
                    "every account on this machine may write it (" + OwnerAndMode(info) +
                        "): any of them can change the board or plant files and links there",
                    "chmod o-w " + where});
  }
  // Without set-group-ID on the folder, a new file there gets its maker's own group, so the group
  // bits that let one node account in may shut out the next.
  if (info.IsFolder() && (info.permissions & kGroupWrite) && !(info.permissions & kSetGroupId)) {
    out_.push_back({Verdict::kNote, where,
                    "its group may write it but it is not set-group-ID (" + OwnerAndMode(info) +
                        "): a file first made here takes its maker's group rather than " +
                        GroupName(info.group) + ", and other node accounts may then not replace it",
                    "chmod g+s " + where});
  }
}

namespace {

// `folder` as an absolute path with no "." or ".." step, by its name alone
// (no link followed), as a play's walk reaches it from `here`. Made by hand:
// std::filesystem would bring the C++ library's streams and locales into
// the binary, set up at the start of every play.
std::string LexicallyAbsolute(const std::string& here, const std::string& folder) {
  // With `here` "/bbs/list" and `folder` "../out/./x", the joined path is "/bbs/list/../out/./x".
  // The steps grow to bbs, list; ".." takes list off; "." is dropped; out and x follow, which
  // gives "/bbs/out/x".
  const std::string joined = folder.starts_with('/') ? folder : here + "/" + folder;
  // The steps are views into `joined`, which must stay alive and unchanged until the result is
  // built.
  std::vector<std::string_view> steps;
  for (std::string_view rest = joined; !rest.empty();) {
    const std::size_t slash = rest.find('/');
    const std::string_view step = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (step == "..") {
      // A ".." with no step left is dropped, as the root is its own parent.
      if (!steps.empty()) steps.pop_back();
    } else if (!step.empty() && step != ".") {
      steps.push_back(step);
    }
  }
  std::string absolute;
  for (const std::string_view step : steps) {
    absolute += '/';
    absolute += step;
  }
  return absolute.empty() ? "/" : absolute;
}

}  // namespace

void BoardJudge::ReplacedUnderItsLock(const std::string& here, const std::string& shown,
                                      const ResolvedPath& target, const std::string& folder_where,
                                      const FileInfo& folder) {
  // A file not yet made has no mode to judge, but its folder, the folders above and the lock file
  // are judged all the same.
  if (target.info) Exposure(shown, *target.info);
  Exposure(folder_where, folder);
  FoldersAbove(here, folder_where);
  LockFileBeside(target, kLockSuffix, true);
}

void BoardJudge::FoldersAbove(const std::string& here, const std::string& folder) {
  const std::string absolute = LexicallyAbsolute(here, folder);
  // The walk starts at the parent, since the folder itself goes through Exposure. It stops at the
  // first folder already in the set: the walk that put it there went on upwards from it, so the
  // rest is judged too. For "/bbs/out" and then "/bbs/web", the second walk ends at once at
  // "/bbs".
  for (std::string above = DirectoryOf(absolute); folders_judged_.insert(above).second;
       above = DirectoryOf(above)) {
    // In a folder with the sticky bit, write permission alone does not let an account rename what
    // another owns, so such folders are passed over.
    if (const std::optional<FileInfo> info = StatPath(above);
        info && !(info->permissions & kSticky)) {
      for (const Account& player : players_) {
        if (player.uid == 0u || !MayAccess(player, *info, kWantWrite)) continue;
        out_.push_back({Verdict::kFault, above,
                        player.label + " may write this folder above the board (" +
                            OwnerAndMode(*info) +
                            "): it could rename a board folder in it and put a link in its "
                            "place between DoorTally's check of a path and its use",
                        "keep the folders above the board writable by root alone: chown root " +
                            above + " && chmod go-w " + above});
        // One player is enough to show the folder is open, so each folder gets one finding at
        // most.
        break;
      }
    }
    if (above == "/" || above == ".") break;
  }
}

void BoardJudge::LinksOnTheWay(const std::string& path) {
  // Tries each leading part of the path in turn: "a/b/c" gives "a", "a/b" and "a/b/c". The search
  // starts at 1 so that a leading slash does not yield an empty first step, and the last round,
  // with no slash left, takes the whole path.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string step = path.substr(0, end);
    const std::string name = BaseNameOf(step);
    if (!name.empty() && name != "." && name != "..") {
      const std::optional<FolderEntry> entry = EntryOf(step);
      const std::optional<FileInfo> folder = StatPath(DirectoryOf(step));
      // The link rule is asked for this account first. A link refused to this account as well is
      // not reported here.
      if (entry && entry->info && entry->info->IsLink() && folder &&
          LinkRuleAllows(EffectiveAccount(), *entry->info, *folder)) {
        std::string refused;
        for (const Account& player : players_) {
          // -1 is no account's number: the group's accounts own no link.
          const AccountId account = player.uid.value_or(static_cast<AccountId>(-1));
          if (!LinkRuleAllows(account, *entry->info, *folder)) {
            refused += (refused.empty() ? "" : ", ") + player.label;
          }
        }
        // The set is shared with Require. A want of 0 marks a link's finding, so it does not clash
        // with a fault about access to the same path, which has a want that is not zero.
        if (!refused.empty() && required_.emplace(step, 0).second) {
          out_.push_back(
              {Verdict::kFault, step,
               "a symbolic link of " + UserName(entry->info->owner) + " in " + DirectoryOf(step) +
                   " (" + OwnerAndMode(*folder) +
                   "), which other accounts may write: this account follows it, but the link "
                   "rule refuses it to " +
                   refused + ", as a link neither theirs nor the folder owner's",
               "make the link as the folder's owner (chown -h " + UserName(folder->owner) + " " +
                   step + "), or put the file itself there",
               kAccessDenied});
        }
      }
    }
    if (end == std::string::npos) break;
  }
}

void BoardJudge::LockFileBeside(const ResolvedPath& guarded, std::string_view suffix, bool needed,
                                const std::vector<std::string>& also_replaced) {
  const std::string path = LockFilePath(guarded.path, suffix);
  const std::string folder_path = DirectoryOf(path);
  const std::optional<FileInfo> folder = StatPath(folder_path);
  if (!folder) return;
  const std::optional<FolderEntry> entry = EntryOf(path);
  // With no lock file, the right to make one is what counts, so the folder is judged in its place.
  // A lock that is not needed may be missing without a word.
  if (!entry || !entry->info) {
    if (needed) {
      Require(folder_path, *folder, kWantWrite | kWantSearch,
              "there is no lock file " + BaseNameOf(path) +
                  " yet, which the first play makes there (or make it once as root: doortally "
                  "/B BULLETIN from the list's folder)");
    }
    return;
  }
  const FileInfo& info = *entry->info;
  // The entry describes the name itself, so even a link to a plain file ends here as a fault, and
  // the mode checks below see plain files only.
  if (!info.IsPlainFile()) {
    out_.push_back({Verdict::kFault, path,
                    "the lock file's name is held by something else (a link, a folder or a "
                    "FIFO): every run that writes " +
                        guarded.path + " ends with error 5",
                    "remove it (rm -r " + path + ") while no DoorTally run is active", 5});
    return;
  }
  if (needed) {
    Require(path, info, kWantRead | kWantWrite,
            "the writers of " + guarded.path + " take their lock on it");
  }
  // The expected access derives from the guarded file's, so the comparison waits until that file
  // exists.
  if (guarded.info) {
    // What DoorTally would give it now: read and write for exactly the
    // classes that may write the guarded file.
    const LockFileAccess expected = NewLockFileAccess(guarded.info, *folder);
    // The group matters only when the expected mode gives it read or write; otherwise a differing
    // group changes nobody's access.
    const bool group_differs = (expected.mode & 060) != 0 && info.group != expected.gid;
    // Only read and write for group and others are compared. If 0664 is expected and the lock file
    // is 0644, the masked values are 0064 and 0044, which differ; the command then asks for 0064
    // with the owner's present 0600 added, so 0664.
    if ((info.permissions & 066) != (expected.mode & 066) || group_differs) {
      FileInfo wanted = info;
      wanted.permissions = (expected.mode & 066) | (info.permissions & 0600);
      wanted.group = expected.gid;
      char mode[8];
      std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(wanted.permissions));
      out_.push_back({Verdict::kFault, path,
                      "the lock file is " + OwnerAndMode(info) + " but " + guarded.path + " is " +
                          OwnerAndMode(*guarded.info) +
                          ": exactly the accounts that may write the file must be able to open "
                          "its lock (a writer left out fails with error 5; a reader let in can "
                          "hold every play up)",
                      "chgrp " + GroupName(expected.gid) + " " + path + " && chmod " + mode + " " +
                          path + " (or delete it while no DoorTally run is active)"});
    }
  }
  std::string pending;
  try {
    // The lock file's state may name a temporary file that a writer had under way. That name
    // decides below whether a leftover will be cleared by the next writer.
    if (const std::optional<LockFileLook> look = LookAtLockFile(path)) {
      pending = look->state.pending_temporary;
    }
  } catch (const RunError&) {
    // Not readable by this account: its note stays unseen.
  }
  // Leftovers are looked for only through the lock file with the usual suffix.
  if (suffix != kLockSuffix) return;
  // The guarded file must come first: Leftovers names the lock file from the front of this list.
  std::vector<std::string> targets{guarded.path};
  targets.insert(targets.end(), also_replaced.begin(), also_replaced.end());
  Leftovers(targets, pending);
}

void BoardJudge::Leftovers(const std::vector<std::string>& targets, const std::string& pending) {
  bool pending_found = false;
  for (const std::string& target : targets) {
    const std::optional<std::vector<FolderEntry>> entries = FolderEntries(DirectoryOf(target));
    if (!entries) continue;
    for (const FolderEntry& entry : *entries) {
      if (!IsTemporaryNameOf(entry.name, target)) continue;
      const std::string path = JoinPath(DirectoryOf(target), entry.name);
      const bool folder = entry.info && entry.info->IsFolder();
      if (entry.name == pending) pending_found = true;
      // Runs clear two names by themselves: the one noted in the lock file and the target's fixed
      // temporary name. A folder under either name is not cleared, so it falls through to the
      // fault with the others.
      if (!folder && (entry.name == pending || entry.name == FixedTemporaryName(target))) {
        out_.push_back({Verdict::kNote, path,
                        "a temporary file left by a run killed as it replaced " + target +
                            ": the next run that " +
                            (entry.name == pending ? "writes" : "replaces") + " it removes it",
                        ""});
        continue;
      }
      out_.push_back(
          {Verdict::kFault, path,
           std::string(folder ? "a folder" : "a leftover") + " under a temporary name of " +
               target + " that no run will remove: builds pass it over for another name",
           std::string(folder ? "rm -r " : "rm ") + path + " while no DoorTally run is active"});
    }
  }
  // Reached only after all targets were searched, as the noted file may lie beside any of them,
  // such as the list's backup.
  if (!pending.empty() && !pending_found) {
    out_.push_back({Verdict::kNote, LockFilePath(targets.front(), kLockSuffix),
                    "the lock file still notes the temporary file " + pending +
                        ", which is gone: harmless, the next writer clears the note",
                    ""});
  }
}

}  // namespace doortally
