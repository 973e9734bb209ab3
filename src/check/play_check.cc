/*
 * Follows one play from its batch line: the door it counts, the caller it records and the bulletin
 * it writes. Findings come in that order, and a fault in one part does not keep the others from
 * being checked. The caller's part has a BoardJudge of its own, because the accounts that meet a
 * node's folder are not the board's whole list of players; the bulletin is judged with the
 * board's. Both judges should add to the same `out`, so that the findings read as one report.
 */
#include "check/play_check.h"

#include <algorithm>
#include <array>

#include "bulletin/row_line.h"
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

// Only spaces at the end go, and those in front are kept. Text of spaces alone becomes empty,
// which CheckCaller relies on to notice a missing name.
std::string Trimmed(std::string_view text) {
  const std::size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? "" : text.substr(0, end + 1));
}

void CheckDoor(const PlayArguments& play, const std::vector<DoorRecord>& records, Findings& out) {
  const std::string where = "door " + play.door_text;
  // The range is tested before the number becomes an index: door 0 less one, cast to an unsigned
  // type, would be a huge number.
  if (play.door < 1 || play.door > kRecordCount) {
    out.push_back({Verdict::kFault, where,
                   "is door number " + std::to_string(play.door) +
                       ", outside 1 to 999: the play ends with error 100 and counts nothing",
                   "give the board's batch line the door's number, 1 to 999", kReadPastEnd});
    return;
  }
  const auto index = static_cast<std::size_t>(play.door - 1);
  // A number within the range can still lie past the end, as the list may hold fewer records than
  // kRecordCount.
  if (index >= records.size()) {
    out.push_back({Verdict::kFault, where,
                   "lies past the end of the door list: the play ends with error 100",
                   "open the list once with doortally /E, which keeps its doors", kReadPastEnd});
    return;
  }
  // Index of the first free slot, or the number of records when none is free, which puts each
  // listed door before it. With the second of three records free it is 1: door 1 (index 0) is ok,
  // door 2 is the free door itself, and door 3 (index 2) lies behind it.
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

// The settings are joined on with nothing between, so each must bring its own separator.
std::string CallerSource(const CheckRequest& request) {
  return "DOORTALLY_CALLER" + request.caller_setting + ", DOORTALLY_CODES" + request.codes_setting;
}

// The accounts that read a node's drop file: this one, and the node's own,
// which owns its folder.
std::vector<Account> NodePlayers(const FileInfo& folder) {
  std::vector<Account> players{RunningAccount()};
  // The owner is added only when it is another account than this one, so nobody is named twice,
  // and root is left out.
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
    // Two lookups of one name each, rather than one for both, because the other file must be known
    // too for the note that it goes unread.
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
  // DOOR.SYS wins whenever it is there; DOOR32.SYS serves only in its absence.
  return door_sys ? door_sys : door32;
}

void CheckCaller(const CheckRequest& request, const PlayArguments& play, Findings& out) {
  const std::string& node = play.node_dir;
  std::optional<FileInfo> target;
  std::optional<FileInfo> folder;
  try {
    target = StatPath(node);
    // When the path names the drop file itself, its parent serves as the node folder. For anything
    // else, such as a device, `folder` stays empty and the fault below tells it from a path that
    // does not exist.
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
  // Made only now, as its players depend on who owns the folder.
  BoardJudge judge(NodePlayers(*folder), out);
  judge.LinksOnTheWay(node);
  // A plain file is the drop file itself, its layout told by its name.
  const bool named = target->IsPlainFile();
  const std::optional<FoundFile> used = named
                                            ? std::optional<FoundFile>(FoundFile{node, 0, *target})
                                            : DropFileIn(node, *folder, judge, out);
  if (!used) return;
  // A named drop file is the node path itself, whose links were judged above.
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
    // The name is shown as the request's codes have it, and the ok line gives this second form
    // only where it differs from the name recorded.
    const std::string shown =
        Trimmed(ShownPlayerName(PlayerName(caller.view()), request.codes).view());
    out.push_back(
        {Verdict::kOk, used->path,
         "a play records the caller " + Quoted(PlayerName(caller.view()).view()) +
             (shown != PlayerName(caller.view()).view() ? ", shown as " + Quoted(shown) : "") +
             " (" + CallerSource(request) + ")",
         ""});
  } catch (const RunError& error) {
    // A named file was found above, so a path-not-found error from the reader is taken to mean
    // that its name tells no layout. Through a folder the name is one of the two known ones, and
    // the error is told as a failure to read.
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

}  // namespace

void CheckPlay(const CheckRequest& request, const PlayArguments& play,
               const std::optional<std::vector<DoorRecord>>& records, const OutputRules& outputs,
               BoardJudge& judge, const std::string& here, Findings& out) {
  // Without records there is nothing to hold the door number against, so the door is passed over,
  // while the caller and the bulletin are still checked.
  if (records) CheckDoor(play, *records, out);
  CheckCaller(request, play, out);
  CheckOutput(play.bulletin, "", outputs, judge, here, out);
}

}  // namespace doortally
