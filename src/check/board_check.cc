#include "check/board_check.h"

#include <algorithm>
#include <array>
#include <vector>

#include "bulletin/bulletin_builder.h"
#include "check/accounts.h"
#include "check/board_judge.h"
#include "check/play_check.h"
#include "check/template_check.h"
#include "doorlist/door_list_file.h"
#include "files/lock_file.h"
#include "files/process_account.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// A lookup of a board file as a play makes it; a refusal on the way becomes
// a finding.
std::optional<FoundFile> LookUp(std::string_view name, Findings& out) {
  try {
    return FindFirstPlainFile(".", std::span(&name, 1));
  } catch (const RunError& error) {
    out.push_back({Verdict::kFault, std::string(name),
                   error.code == kAccessDenied
                       ? "the lookup meets a symbolic link in a folder that other accounts may "
                         "write, owned by neither this account nor the folder's owner: the link "
                         "rule refuses it, so no node can aim a run at a file of its choosing"
                       : "the lookup meets a loop of links",
                   "put the file itself there, or make the link as the folder's owner",
                   error.code});
    return std::nullopt;
  }
}

// Notes on the letter case a file was found in, and on other spellings of
// it beside it that no run reads.
void NoteLetterCase(const FoundFile& found, std::string_view name, Findings& out) {
  if (found.path != name) {
    out.push_back({Verdict::kNote, found.path,
                   "found for " + std::string(name) +
                       " in another letter case: plays find it so, as DOS boards wrote it",
                   ""});
  }
  const std::optional<std::vector<FolderEntry>> entries = FolderEntries(".");
  if (!entries) return;
  for (const FolderEntry& entry : *entries) {
    if (entry.name != found.path && EqualIgnoringCase(entry.name, name)) {
      out.push_back({Verdict::kNote, entry.name,
                     "another spelling of " + std::string(name) + " that no run reads (" +
                         found.path + " is read): edit that one",
                     ""});
    }
  }
}

// The board's players: this account, the list's owner, and when the group
// may write the list, every account of that group.
std::vector<Account> Players(const FileInfo* list) {
  std::vector<Account> players{RunningAccount()};
  if (!list) return players;
  if (list->owner != EffectiveAccount() && list->owner != 0)
    players.push_back(UserAccount(list->owner));
  if (list->permissions & kGroupWrite) players.push_back(GroupAccount(list->group));
  return players;
}

std::string Labels(const std::vector<Account>& players) {
  std::string labels;
  for (std::size_t i = 0; i < players.size(); ++i) {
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
  return static_cast<int>(free - records.begin());
}

void CheckRecords(const std::string& where, const FileInfo& info,
                  const std::vector<DoorRecord>& records, Findings& out) {
  const int listed = DoorsListed(records);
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
  const std::optional<FoundFile> list = LookUp(kDoorListName, out);
  BoardJudge judge(Players(list ? &list->info : nullptr), out);
  out.insert(out.begin(),
             {Verdict::kOk, here,
              "the board's folder, checked for the plays of " + Labels(judge.players()), ""});
  if (const std::optional<FileInfo> folder = StatPath(".")) judge.Exposure(here, *folder);

  std::optional<std::vector<DoorRecord>> records;
  if (!list) {
    out.push_back({Verdict::kFault, std::string(kDoorListName),
                   "no door list here in any letter case: every play ends with error 2, and "
                   "nothing is counted",
                   "run doortally from the folder of qtdrlist.dat (cd there in the board's "
                   "batch line), or make a list with doortally /E",
                   kFileNotFound});
  } else {
    NoteLetterCase(*list, kDoorListName, out);
    judge.LinksOnTheWay(list->path);
    judge.Require(list->path, list->info, kWantRead | kWantWrite,
                  "every play writes its count into it");
    judge.Exposure(list->path, list->info);
    const ResolvedPath resolved = FollowLinks(list->path);
    judge.LockFileBeside(resolved, kLockSuffix, true, {BackupBeside(resolved.path)});
    judge.LockFileBeside(resolved, kClaimSuffix, false);
    judge.FoldersAbove(here, DirectoryOf(resolved.path));
    records = ReadRecords(list->path);
    if (records) CheckRecords(list->path, list->info, *records, out);
  }

  const int listed = records ? DoorsListed(*records) : 0;
  if (const std::optional<FoundFile> found = LookUp(kTemplateName, out)) {
    NoteLetterCase(*found, kTemplateName, out);
    judge.LinksOnTheWay(found->path);
    judge.Require(found->path, found->info, kWantRead,
                  "every play reads it to rebuild the bulletin (the play is counted first, "
                  "then the build fails)");
    judge.Exposure(found->path, found->info);
    try {
      const std::vector<TemplateLine> lines =
          ReadTemplate(OpenIgnoringCase(".", kTemplateName, Access::kRead));
      Findings text = CheckTemplateLines(lines, found->path, listed, request.codes);
      if (!text.empty() && text.front().verdict == Verdict::kOk) {
        text.front().what = OwnerAndMode(found->info) + ", " + text.front().what;
      }
      out.insert(out.end(), text.begin(), text.end());
    } catch (const RunError& error) {
      out.push_back({Verdict::kNote, found->path,
                     "its text is not checked: this account cannot read it (error " +
                         std::to_string(error.code) + ")",
                     ""});
    }
  } else if (!std::any_of(out.begin(), out.end(),
                          [](const Finding& f) { return f.where == kTemplateName; })) {
    out.push_back({Verdict::kFault, std::string(kTemplateName),
                   "no bulletin template here in any letter case: every play is counted and "
                   "then ends with error 2, and the bulletin is never rebuilt",
                   "copy a template here (the package has one: "
                   "/usr/share/doortally/qtbull.ans)",
                   kFileNotFound});
  }

  if (request.play) CheckPlay(request, *request.play, records, judge, here, out);
  return out;
}

}  // namespace doortally
