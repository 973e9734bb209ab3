/*
 * Takes an output path through the stages a play would: its links, the board's own files, its
 * folder, its kind, and then the players' access. The early stages each return at their first
 * fault, since the later ones would have nothing sound to judge. OutputRulesOf prepares the
 * protected files once for a board, and each CheckOutput call is measured against them. A path
 * that passes the early stages ends in a closing line: ok for a file that is there, a note for one
 * still to be made.
 */
#include "check/output_check.h"

#include <cstdio>
#include <optional>

#include "check/accounts.h"
#include "files/file_access.h"
#include "files/process_account.h"
#include "files/run_error.h"

namespace doortally {

OutputRules OutputRulesOf(const BoardConfig& config) {
  // Decides the wording alone: the protected files come from the config either way, and the longer
  // text is used once the config adds further files or settings of its own.
  const bool sets_anything =
      !config.bulletins.empty() || config.history_kept() || config.door_bulletin_web_page;
  return {ProtectedBoardFiles(config),
          sets_anything ? "one of the board's own files (the door list, the template, "
                          "doortally.ini, the history or a template it names) or a lock file"
                        : "the door list, the template or a lock file"};
}

std::optional<ResolvedPath> FollowLinksOrFault(const std::string& where, std::string_view then,
                                               std::string_view fix, Findings& out) {
  try {
    return FollowLinks(where);
  } catch (const RunError& error) {
    // The words of `then` appear only for a refused link; a loop is told without them. The error's
    // own code is kept in both cases.
    out.push_back({Verdict::kFault, where,
                   error.code == kAccessDenied
                       ? "a symbolic link on its way, in a folder that other accounts may write, "
                         "belongs to neither this account nor the folder's owner: the link rule "
                         "refuses it, and " +
                             std::string(then)
                       : "a loop of links on its way",
                   std::string(fix) + ", or make the link as the folder's owner", error.code});
    return std::nullopt;
  }
}

std::string ShownPath(const std::string& where, const ResolvedPath& target) {
  return target.path == where ? where : where + " (" + target.path + ")";
}

void CheckOutput(const std::string& where, const std::string& role, const OutputRules& rules,
                 BoardJudge& judge, const std::string& here, Findings& out) {
  // Links are followed before the board's files are compared, so that a refused link is told as
  // such and not as a clash with a board file.
  const std::optional<ResolvedPath> followed =
      FollowLinksOrFault(where, "the play ends with error 5 before it counts anything",
                         "give the path of the file itself", out);
  if (!followed) return;
  const ResolvedPath& target = *followed;
  try {
    // Called for its refusal alone; its result is not used, and `target` from above serves the
    // rest.
    ResolveOutputPath(where, rules.board_files);
  } catch (const RunError& error) {
    out.push_back({Verdict::kFault, where,
                   "names " + rules.board_files_named +
                       " (as a file: through a link, a hard link or another spelling too): the "
                       "play ends with error 5 before it counts anything, so the board's files "
                       "are never overwritten",
                   "give it a path of its own", error.code});
    return;
  }
  // Taken from the path after its links, because that is the folder in which the replacement is
  // made. For a link that leads to "/web/top.txt", it is "/web" that is judged, not the link's own
  // folder.
  const std::string folder_path = DirectoryOf(target.path);
  const std::optional<FileInfo> folder = StatPath(folder_path);
  if (!folder || !folder->IsFolder()) {
    out.push_back({Verdict::kFault, where,
                   "its folder " + folder_path +
                       " does not exist: the play is counted, then ends with error 3",
                   "make the folder, or correct the path", kPathNotFound});
    return;
  }
  if (target.info && !target.info->IsPlainFile()) {
    out.push_back({Verdict::kFault, where,
                   "is no plain file (a folder, a FIFO or a device): the play is counted, then "
                   "ends with error 5",
                   "remove it, or give another path", kAccessDenied});
    return;
  }
  const std::string shown = ShownPath(where, target);
  // Walks the path as written, since the resolved one no longer shows the links that another
  // player may be refused.
  judge.LinksOnTheWay(where);
  // A file that exists must itself be writable, and a closed folder then costs only a note about
  // rewriting in place. A missing file needs the folder open to be made at all, so there the same
  // closed folder is a fault.
  if (target.info) {
    judge.Require(shown, *target.info, kWantWrite, "every play rewrites it");
    judge.RewrittenInPlace(folder_path, *folder, *target.info);
  } else {
    judge.Require(folder_path, *folder, kWantWrite | kWantSearch,
                  "the first play makes the bulletin in this folder (the play is counted, then "
                  "ends with error 5)");
  }
  judge.ReplacedUnderItsLock(here, shown, target, folder_path, *folder);
  const std::string role_said = role.empty() ? "" : role + "; ";
  if (!target.info) {
    Finding note = FileToBeMade(shown);
    note.what = role_said + note.what;
    out.push_back(note);
    return;
  }
  // Works on a copy so that the ok line shows the mode the replaced file will have, while the
  // original mode is still at hand to tell whether any bits go.
  FileInfo kept = *target.info;
  kept.permissions = FileAccess::Of(target.path, target.info->permissions).mode();
  out.push_back({Verdict::kOk, shown,
                 role_said + "a play of this account replaces it, keeping " + OwnerAndMode(kept) +
                     (target.info->permissions != kept.permissions
                          ? " (its execute, set-ID and sticky bits go)"
                          : ""),
                 ""});
}

Finding FileToBeMade(const std::string& where) {
  const Permissions mask = CreationMask();
  char mode[8];
  // Under umask 022 this gives 0644, and 022 & 044 is 0, so no warning follows. Under 027 it gives
  // 0640, and 027 & 044 leaves 04, so the reading warning is added.
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(0666 & ~mask));
  return {Verdict::kNote, where,
          std::string("does not exist yet: the first play makes it, mode ") + mode +
              " under this run's umask" +
              ((mask & 044) ? "; an account of the board other than its maker may then not read "
                              "it (run the board's batch with umask 002)"
                            : ""),
          ""};
}

}  // namespace doortally
