#include "check/play_check.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "bulletin/bulletin_builder.h"
#include "bulletin/row_line.h"
#include "files/file_access.h"
#include "files/lock_file.h"
#include "files/process_account.h"
#include "files/run_error.h"
#include "play/drop_file.h"

namespace doortally {
namespace {

std::string Quoted(std::string_view text) {
  // Appended: GCC 12 at -O3 warns of an overlap in the form "\"" + text.
  std::string quoted = "\"";
  quoted.append(text).append("\"");
  return quoted;
}

std::string Trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? "" : text.substr(0, end + 1));
}

void CheckDoor(const PlayArguments& play, const std::vector<DoorRecord>& records, Findings& out) {
  const std::string where = "door " + play.door_text;
  if (play.door < 1 || play.door > kRecordCount) {
    out.push_back({Verdict::kFault, where,
                   "is door number " + std::to_string(play.door) +
                       ", outside 1 to 999: the play ends with error 100 and counts nothing",
                   "give the board's batch line the door's number, 1 to 999", kReadPastEnd});
    return;
  }
  const auto index = static_cast<std::size_t>(play.door - 1);
  if (index >= records.size()) {
    out.push_back({Verdict::kFault, where,
                   "lies past the end of the door list: the play ends with error 100",
                   "open the list once with doortally /E, which keeps its doors", kReadPastEnd});
    return;
  }
  const auto first_free =
      static_cast<std::size_t>(std::find_if(records.begin(), records.end(),
                                            [](const DoorRecord& r) { return r.IsFreeSlot(); }) -
                               records.begin());
  const std::string name = Quoted(Trimmed(records[index].DoorName.view()));
  if (index > first_free) {
    out.push_back({Verdict::kFault, where,
                   "lies past the first free door, door " + std::to_string(first_free + 1) +
                       " (its name is " + name +
                       "): its plays are counted, but the bulletin ends before it and never shows "
                       "them",
                   "name door " + std::to_string(first_free + 1) +
                       " with doortally /E (or move this door there) and change the board's "
                       "batch line to match"});
  } else if (index == first_free) {
    out.push_back({Verdict::kFault, where,
                   "is a free door (its name " + name +
                       " holds EMPTY): its plays are counted, but the bulletin ends before it",
                   "give it its name with doortally /E"});
  } else {
    out.push_back({Verdict::kOk, where,
                   "is " + name + ", played " + std::to_string(records[index].TimesPlayed) +
                       " times; a play adds one",
                   ""});
  }
}

std::string CallerSource(const CheckRequest& request) {
  return "DOORTALLY_CALLER" + request.caller_setting + ", DOORTALLY_CODES" + request.codes_setting;
}

// The accounts that read a node's drop file: this one, and the node's own,
// which owns its folder.
std::vector<Account> NodePlayers(const FileInfo& folder) {
  std::vector<Account> players{RunningAccount()};
  if (folder.owner != EffectiveAccount() && folder.owner != 0)
    players.push_back(UserAccount(folder.owner));
  return players;
}

// The drop file in the node folder `node`, as a play finds it; nothing after
// a finding that says why there is none.
std::optional<FoundFile> DropFileIn(const std::string& node, const FileInfo& folder,
                                    BoardJudge& judge, Findings& out) {
  judge.Require(node, folder, kWantSearch, "a play reads the drop file in it", kPathNotFound);
  judge.Exposure(node, folder);
  std::optional<FoundFile> door_sys;
  std::optional<FoundFile> door32;
  try {
    const std::array<std::string_view, 1> classic = {kDropFileName};
    const std::array<std::string_view, 1> door32_name = {kDoor32FileName};
    door_sys = FindFirstPlainFile(node, classic);
    door32 = FindFirstPlainFile(node, door32_name);
  } catch (const RunError& error) {
    out.push_back({Verdict::kFault, node,
                   "the drop file's lookup meets a link that the link rule refuses",
                   "put the drop file itself there", error.code});
    return std::nullopt;
  }
  if (!door_sys && !door32) {
    out.push_back({Verdict::kFault, node,
                   "holds no DOOR.SYS or DOOR32.SYS: the play is counted with an empty caller",
                   "give the board's batch line the folder the board writes the drop file into, "
                   "or the drop file itself"});
    return std::nullopt;
  }
  if (door_sys && door32) {
    out.push_back({Verdict::kNote, door32->path,
                   "is not read: " + door_sys->path +
                       " beside it is, though it may be an old one left by another door",
                   "give the board's batch line the drop file the board wrote, or remove the one "
                   "it no longer writes"});
  }
  return door_sys ? door_sys : door32;
}

void CheckCaller(const CheckRequest& request, const PlayArguments& play, Findings& out) {
  const std::string& node = play.node_dir;
  std::optional<FileInfo> target;
  std::optional<FileInfo> folder;
  try {
    target = StatPath(node);
    if (target && target->IsPlainFile()) folder = StatPath(DirectoryOf(node));
    if (target && target->IsFolder()) folder = target;
  } catch (const RunError& error) {
    out.push_back({Verdict::kFault, node,
                   "a symbolic link on its way is one that the link rule refuses (or a loop)",
                   "give the node folder's own path", error.code});
    return;
  }
  if (!folder) {
    out.push_back({Verdict::kFault, node,
                   target ? "is neither a folder nor a plain file: the play ends with error 3"
                          : "does not exist: the play ends with error 3",
                   "give the board's batch line the node's folder, or its drop file",
                   kPathNotFound});
    return;
  }
  BoardJudge judge(NodePlayers(*folder), out);
  judge.LinksOnTheWay(node);
  // A plain file is the drop file itself, its layout told by its name.
  const bool named = target->IsPlainFile();
  const std::optional<FoundFile> used = named
                                            ? std::optional<FoundFile>(FoundFile{node, 0, *target})
                                            : DropFileIn(node, *folder, judge, out);
  if (!used) return;
  if (!named) judge.LinksOnTheWay(used->path);
  judge.Require(used->path, used->info, kWantRead, "a play reads the caller from it");
  judge.Exposure(used->path, used->info);
  if (used->info.permissions & kOthersRead) {
    out.push_back({Verdict::kNote, used->path,
                   "every account on this machine may read it (" + OwnerAndMode(used->info) +
                       "), and with it what the board writes of the caller",
                   ""});
  }
  try {
    const Text caller = ReadDoorSysUser(node, request.caller);
    const std::string name = Trimmed(caller.view());
    if (name.empty()) {
      out.push_back({Verdict::kFault, used->path,
                     "gives no caller (" + CallerSource(request) +
                         "): the play is counted with an empty name",
                     "check that the board writes the drop file in full"});
      return;
    }
    const std::string shown =
        Trimmed(ShownPlayerName(PlayerName(caller.view()), request.codes).view());
    out.push_back(
        {Verdict::kOk, used->path,
         "a play records the caller " + Quoted(PlayerName(caller.view()).view()) +
             (shown != PlayerName(caller.view()).view() ? ", shown as " + Quoted(shown) : "") +
             " (" + CallerSource(request) + ")",
         ""});
  } catch (const RunError& error) {
    const bool unknown_layout = named && error.code == kPathNotFound;
    out.push_back({Verdict::kFault, used->path,
                   unknown_layout ? "is a file named neither DOOR.SYS nor DOOR32.SYS (in any "
                                    "letter case), whose layout a play does not know"
                                  : "cannot be read",
                   unknown_layout ? "give the drop file's own name, or its folder"
                                  : "let the accounts that play read it",
                   error.code});
  }
}

void CheckBulletin(const PlayArguments& play, BoardJudge& judge, const std::string& here,
                   Findings& out) {
  const std::string& where = play.bulletin;
  ResolvedPath target;
  try {
    target = FollowLinks(where);
  } catch (const RunError& error) {
    out.push_back({Verdict::kFault, where,
                   error.code == kAccessDenied
                       ? "a symbolic link on its way, in a folder that other accounts may write, "
                         "belongs to neither this account nor the folder's owner: the link rule "
                         "refuses it, and the play ends with error 5 before it counts anything"
                       : "a loop of links on its way",
                   "give the path of the bulletin itself, or make the link as the folder's owner",
                   error.code});
    return;
  }
  try {
    ResolveBulletinPath(where);
  } catch (const RunError& error) {
    out.push_back({Verdict::kFault, where,
                   "names the door list, the template or a lock file (as a file: through a link, "
                   "a hard link or another spelling too): the play ends with error 5 before it "
                   "counts anything, so the board's files are never overwritten",
                   "give the bulletin a path of its own", error.code});
    return;
  }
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
  const std::string shown = target.path == where ? where : where + " (" + target.path + ")";
  judge.LinksOnTheWay(where);
  if (target.info) {
    judge.Require(shown, *target.info, kWantWrite, "every play rewrites it");
    judge.RewrittenInPlace(folder_path, *folder, *target.info);
  } else {
    judge.Require(folder_path, *folder, kWantWrite | kWantSearch,
                  "the first play makes the bulletin in this folder (the play is counted, then "
                  "ends with error 5)");
  }
  if (target.info) judge.Exposure(shown, *target.info);
  judge.Exposure(folder_path, *folder);
  judge.FoldersAbove(here, folder_path);
  judge.LockFileBeside(target, kLockSuffix, true);
  if (target.info) {
    FileInfo kept = *target.info;
    kept.permissions = FileAccess::Of(target.path, target.info->permissions).mode();
    out.push_back({Verdict::kOk, shown,
                   "a play of this account replaces it, keeping " + OwnerAndMode(kept) +
                       (target.info->permissions != kept.permissions
                            ? " (its execute, set-ID and sticky bits go)"
                            : ""),
                   ""});
  } else {
    const Permissions mask = CreationMask();
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(0666 & ~mask));
    out.push_back({Verdict::kNote, shown,
                   std::string("does not exist yet: the first play makes it, mode ") + mode +
                       " under this run's umask" +
                       ((mask & 044) ? "; an account of the board other than its maker may then "
                                       "not read it (run the board's batch with umask 002)"
                                     : ""),
                   ""});
  }
}

}  // namespace

void CheckPlay(const CheckRequest& request, const PlayArguments& play,
               const std::optional<std::vector<DoorRecord>>& records, BoardJudge& judge,
               const std::string& here, Findings& out) {
  if (records) CheckDoor(play, *records, out);
  CheckCaller(request, play, out);
  CheckBulletin(play, judge, here, out);
}

}  // namespace doortally
