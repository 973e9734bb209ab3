/*
 * Looks at the current folder as a play would meet it and gathers one list of findings. CheckBoard
 * looks up the door list first, since its owner and group decide which accounts the judge weighs
 * from then on. The records give the number of doors listed, which the checks of the template and
 * of doortally.ini need, and the settings read there give the output rules for the play. A missing
 * list or template becomes a finding and the later checks still run.
 */
#include "check/board_check.h"

#include <algorithm>
#include <vector>

#include "bulletin/door_bulletin.h"
#include "check/accounts.h"
#include "check/board_config_check.h"
#include "check/board_file_check.h"
#include "check/board_judge.h"
#include "check/output_check.h"
#include "check/play_check.h"
#include "check/template_check.h"
#include "doorlist/door_list_file.h"
#include "files/lock_file.h"
#include "files/process_account.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// The board's players: this account, the list's owner, and when the group
// may write the list, every account of that group.
std::vector<Account> Players(const FileInfo* list) {
  std::vector<Account> players{RunningAccount()};
  if (!list) return players;
  // The owner is left out when it is the account already added or root, so neither is named a
  // second time or added needlessly.
  if (list->owner != EffectiveAccount() && list->owner != 0)
    players.push_back(UserAccount(list->owner));
  if (list->permissions & kGroupWrite) players.push_back(GroupAccount(list->group));
  return players;
}

std::string Labels(const std::vector<Account>& players) {
  std::string labels;
  for (std::size_t i = 0; i < players.size(); ++i) {
    // Three labels a, b and c give "a, b and c": the last one takes " and ", those between take a
    // comma, the first nothing.
    labels += (i == 0 ? "" : (i + 1 == players.size() ? " and " : ", ")) + players[i].label;
  }
  return labels;
}

// The door list's records as a build reads them, nothing when they cannot
// be read (the access findings say why).
std::optional<std::vector<DoorRecord>> ReadRecords(const std::string& path) {
  try {
    const DoorListFile list(OpenIgnoringCase(".", BaseNameOf(path), Access::kRead));
    return list.ReadDoorRecords(0, kRecordCount);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// The doors a build lists: 1 up to the first free one.
int DoorsListed(const std::vector<DoorRecord>& records) {
  const auto free = std::find_if(records.begin(), records.end(),
                                 [](const DoorRecord& record) { return record.IsFreeSlot(); });
  // The index of the first free record is also the number of doors before it: free at index 12
  // gives 12, so doors 1 to 12 are listed and 13 is free. With none free it is the number of
  // records.
  return static_cast<int>(free - records.begin());
}

void CheckRecords(const std::string& where, const FileInfo& info,
                  const std::vector<DoorRecord>& records, Findings& out) {
  const int listed = DoorsListed(records);
  // Both conditions are needed: a list with all kRecordCount records in use has no free door
  // either, but it is not cut short.
  if (listed == static_cast<int>(records.size()) && records.size() < kRecordCount) {
    out.push_back({Verdict::kFault, where,
                   "holds " + std::to_string(records.size()) +
                       " records and no free door before its end: every bulletin build reads "
                       "past its end",
                   "open it once with doortally /E, which keeps it, or restore it from a copy",
                   kReadPastEnd});
    return;
  }
  out.push_back({Verdict::kOk, where,
                 OwnerAndMode(info) + ", " + std::to_string(records.size()) +
                     " records; the bulletin lists doors 1 to " + std::to_string(listed) +
                     (listed < static_cast<int>(records.size())
                          ? ", door " + std::to_string(listed + 1) + " is the first free one"
                          : ""),
                 ""});
}

}  // namespace

Findings CheckBoard(const CheckRequest& request) {
  Findings out;
  const std::string here = CurrentFolderPath();
  const std::optional<FoundFile> list = LookUpBoardFile(".", kDoorListName, out);
  BoardJudge judge(Players(list ? &list->info : nullptr), out);
  // Goes in at the front because the lookup above may already have added findings, while its text
  // needs the judge's players, known only after that lookup.
  out.insert(out.begin(),
             {Verdict::kOk, here,
              "the board's folder, checked for the plays of " + Labels(judge.players()), ""});
  if (const std::optional<FileInfo> folder = StatPath(".")) judge.Exposure(here, *folder);

  // Stays empty when the list is missing or unreadable, which is not the same as a list read with
  // no door in use.
  std::optional<std::vector<DoorRecord>> records;
  if (!list) {
    out.push_back({Verdict::kFault, std::string(kDoorListName),
                   "no door list here in any letter case: every play ends with error 2, and "
                   "nothing is counted",
                   "run doortally from the folder of qtdrlist.dat (cd there in the board's "
                   "batch line), or make a list with doortally /E",
                   kFileNotFound});
  } else {
    NoteLetterCase(".", *list, kDoorListName, out);
    judge.LinksOnTheWay(list->path);
    judge.Require(list->path, list->info, kWantRead | kWantWrite,
                  "every play writes its count into it");
    judge.Exposure(list->path, list->info);
    // Lock files and the backup belong beside the file the links end at, so they are judged by the
    // resolved path and not by the name in this folder.
    const ResolvedPath resolved = FollowLinks(list->path);
    judge.LockFileBeside(resolved, kLockSuffix, true, {BackupBeside(resolved.path)});
    judge.LockFileBeside(resolved, kClaimSuffix, false);
    judge.FoldersAbove(here, DirectoryOf(resolved.path));
    records = ReadRecords(list->path);
    if (records) CheckRecords(list->path, list->info, *records, out);
  }

  // Without records the checks below go on as for a board with no doors.
  const int listed = records ? DoorsListed(*records) : 0;
  if (const std::optional<FoundFile> found = LookUpBoardFile(".", kTemplateName, out)) {
    CheckTemplateFile(".", kTemplateName, *found, DoorBulletinRows(listed), request.codes, judge,
                      out);
  } else if (!std::any_of(out.begin(), out.end(),
                          [](const Finding& f) { return f.where == kTemplateName; })) {
    out.push_back({Verdict::kFault, std::string(kTemplateName),
                   "no bulletin template here in any letter case: every play is counted and "
                   "then ends with error 2, and the bulletin is never rebuilt",
                   "copy a template here (the package has one: "
                   "/usr/share/doortally/qtbull.ans)",
                   kFileNotFound});
  }

  // Without a play the bulletin is passed as an empty string, which leaves it out of the
  // comparison of outputs.
  const BoardConfig config = CheckBoardConfig(listed, request.play ? request.play->bulletin : "",
                                              request.codes, judge, here, out);
  if (request.play) {
    CheckPlay(request, *request.play, records, OutputRulesOf(config), judge, here, out);
  }
  return out;
}

}  // namespace doortally
