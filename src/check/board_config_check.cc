/*
 * Checks doortally.ini and what it names: the history, the templates of the further bulletins and
 * the outputs. CheckBoardConfig stats the file, reads it, and goes on to those parts only when the
 * reading met no refusal; otherwise it returns a default config so that its caller can continue.
 * The helpers run the program's own readers and rules, catch what these throw and word it as
 * findings that say what a play would do. They share the findings list and the judge, and each
 * adds to what the earlier ones left.
 */
#include "check/board_config_check.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "bulletin/board_files.h"
#include "bulletin/board_outputs.h"
#include "bulletin/extra_bulletin.h"
#include "bulletin/extra_rows.h"
#include "check/accounts.h"
#include "check/board_file_check.h"
#include "check/output_check.h"
#include "check/template_check.h"
#include "files/run_error.h"
#include "play/history_stats.h"

namespace doortally {
namespace {

const std::string kConfigName(kBoardConfigName);

// A reader's refusal, "doortally.ini line 7: why", as the line it names and
// why.
void BadLine(const std::string& message, Findings& out) {
  const std::size_t colon = message.find(": ");
  const std::string where = colon == std::string::npos ? kConfigName : message.substr(0, colon);
  const std::string why = colon == std::string::npos ? message : message.substr(colon + 2);
  out.push_back({Verdict::kFault, where,
                 why + ": every play and /B ends with status 78 before it counts anything",
                 "correct it as it says (doortally(1) lists the sections and keys, and the values "
                 "each takes)"});
}

// The file read by the file layer's rule and the reader's; nothing when it
// is not obeyed (the finding says why).
std::optional<BoardConfig> ReadConfig(Findings& out) {
  // Two kinds of refusal end here: RunError for a file that cannot be used, with an error code of
  // its own, and BadBoardConfig for a line that is wrong. Either way nothing is returned, so no
  // caller works with a config a play would reject.
  try {
    BoardConfig config = ReadBoardConfig();
    for (const ExtraBulletin& bulletin : config.bulletins) {
      // The renderer holds the rule of what a bulletin's rows may be ordered by.
      ExtraBulletinRenderer(bulletin, "", DisplayCodes::kNone);
    }
    return config;
  } catch (const RunError& error) {
    out.push_back({Verdict::kFault, kConfigName,
                   "is not obeyed: " + (error.detail ? error.detail->reason : "it cannot be read") +
                       ", and every play and /B ends with error " + std::to_string(error.code) +
                       " before it counts anything",
                   error.detail && !error.detail->fix.empty()
                       ? error.detail->fix
                       : "let the accounts that play read it",
                   error.code});
  } catch (const BadBoardConfig& error) {
    BadLine(error.message, out);
  }
  return std::nullopt;
}

// Adds a plain s for every count but 1, so 0 gives "0 web pages"; a noun with another plural would
// come out wrong.
std::string Plural(std::size_t count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string WhatItSetsUp(const FileInfo& info, const BoardConfig& config) {
  const HistorySettings& history = config.history;
  // The door bulletin's page counts as one, and each further bulletin adds one only if it names a
  // page. Three further bulletins, two of them with pages, and a door page give "3 further
  // bulletins, 3 web pages".
  std::size_t pages = config.door_bulletin_web_page ? 1 : 0;
  for (const ExtraBulletin& bulletin : config.bulletins) pages += bulletin.web_page_path ? 1 : 0;
  std::string what = OwnerAndMode(info) + ", obeyed: ";
  what += config.history_kept() ? "the history in " + history.path + ", its lines kept " +
                                      std::to_string(history.keep_days) + " days (keep_days)"
                                : "no history kept";
  what += history.least_seconds > 0
              ? "; a run shorter than " + std::to_string(history.least_seconds) +
                    " s is not counted (least_seconds), as DOORTALLY_SECONDS from the board's "
                    "wrapper says; without it every run counts"
              : "; every run counted (least_seconds 0)";
  return what + "; " + Plural(config.bulletins.size(), "further bulletin") + ", " +
         Plural(pages, "web page");
}

// The history and its folder: every play appends to it (after its count, so
// a failure ends the run with the count kept), its daily trim replaces it
// and the reads of a day replace its summary beside it.
void CheckHistory(const BoardConfig& config, BoardJudge& judge, const std::string& here,
                  Findings& out) {
  const std::string& where = config.history.path;
  // The checks go from the name to the folder to the file, and each fault returns, because the
  // later ones would judge a path that no play gets as far as using. The clash of names comes
  // first, as it stops a play before the count; the others let the play be counted.
  try {
    CheckHistoryPaths(config);
  } catch (const RunError& error) {
    out.push_back({Verdict::kFault, where,
                   "names the door list, doortally.ini, a template or a lock file (as a file "
                   "too): every play ends with error 5 before it counts anything",
                   "name another file in [history] file of doortally.ini", error.code});
    return;
  }
  const std::optional<ResolvedPath> followed = FollowLinksOrFault(
      where, "every play is counted, then ends with error 5 and no line in the history",
      "give the path of the history itself", out);
  // Nothing here means the links could not be followed and the fault is already in the findings.
  if (!followed) return;
  const ResolvedPath& target = *followed;
  const std::string folder_path = DirectoryOf(target.path);
  const std::optional<FileInfo> folder = StatPath(folder_path);
  // The folder is that of the link's target, not of the link. It is tested before the file because
  // a history that is not there yet is no fault, while a missing folder is one: no play makes it.
  if (!folder || !folder->IsFolder()) {
    out.push_back({Verdict::kFault, where,
                   "its folder " + folder_path +
                       " does not exist: every play is counted and its bulletins built, then it "
                       "ends with error 3 and no line in the history",
                   "make the folder, or correct [history] file in doortally.ini", kPathNotFound});
    return;
  }
  // The link count matters only for a plain file, since folders normally have more than one link.
  // That is why the wording below is chosen by the kind of file and not by the count.
  if (target.info && (!target.info->IsPlainFile() || target.info->links != 1)) {
    const bool plain = target.info->IsPlainFile();
    out.push_back({Verdict::kFault, where,
                   std::string(plain ? "has other names (hard links), which an append would "
                                       "change too"
                                     : "is no plain file (a folder, a FIFO or a device)") +
                       ": every play is counted and its bulletins built, then it ends with "
                       "error 5 and no line in the history",
                   plain ? "give it a name of its own: copy it and move the copy over it"
                         : "remove it, or name another file in [history] file of doortally.ini",
                   kAccessDenied});
    return;
  }
  const std::string shown = ShownPath(where, target);
  // The summary's name comes from the target, so it stands beside the real history even when the
  // configured path is a link.
  const std::string summary = BaseNameOf(target.path) + std::string(kSummarySuffix);
  judge.LinksOnTheWay(where);
  // A history that does not exist has no bits to judge; what the first play needs then is asked of
  // the folder below.
  if (target.info) {
    judge.Require(shown, *target.info, kWantRead | kWantWrite,
                  "every play appends its line to it (the play is counted and its bulletins "
                  "built, then it ends with error 5)");
  }
  // Making or replacing a file changes the folder's entries, so this takes write and search on the
  // folder, whatever the mode of the history itself allows.
  judge.Require(folder_path, *folder, kWantWrite | kWantSearch,
                std::string(target.info ? "" : "the first play makes the history here, ") +
                    "its daily trim replaces it here, and reads replace its summary " + summary +
                    " beside it (a play is counted, then ends with error 5 where it makes or "
                    "trims the history; without the summary every read counts the whole history)");
  judge.ReplacedUnderItsLock(here, shown, target, folder_path, *folder);
  // Ends here because the closing finding takes its owner, mode and size from the info of an
  // existing file.
  if (!target.info) {
    out.push_back(FileToBeMade(shown));
    return;
  }
  out.push_back({Verdict::kOk, shown,
                 OwnerAndMode(*target.info) + ", " + std::to_string(target.info->size) +
                     " bytes; every play appends its line, lines older than " +
                     std::to_string(config.history.keep_days) + " days are trimmed once a day",
                 ""});
}

// What fills a further bulletin's row lines: the doors in use, or the
// history's plays or callers, as many as `rows` keeps.
TemplateRows RowsOf(const ExtraBulletin& bulletin, int doors_listed) {
  // A rows of 0 or less stands for the most there can be, and a larger value is cut to
  // kMostExtraRows.
  const int most = bulletin.rows > 0 ? std::min(bulletin.rows, kMostExtraRows) : kMostExtraRows;
  // Doors are known from the list, so their number is exact: with rows = 10 and 4 doors listed the
  // count is 4. How many plays or callers there will be is not known here, so those take the upper
  // limit and say "at most".
  if (bulletin.shows == RowsShow::kDoors) {
    const int count = std::min(doors_listed, most);
    return {TemplateKind::kFurtherBulletin, count,
            "its " + std::to_string(count) + " rows of doors"};
  }
  return {TemplateKind::kFurtherBulletin, most,
          "its " + std::to_string(most) +
              (bulletin.shows == RowsShow::kPlays ? " rows of plays" : " rows of callers") +
              " at most"};
}

void CheckFurtherTemplate(const ExtraBulletin& bulletin, int doors_listed, DisplayCodes codes,
                          BoardJudge& judge, Findings& out) {
  const std::string folder = DirectoryOf(bulletin.template_path);
  const std::string name = BaseNameOf(bulletin.template_path);
  const std::string section = "[bulletin " + bulletin.name + "]";
  // No result can mean that the file is absent or that the lookup refused it, and only the first
  // is reported below. The two are told apart by searching the findings for the joined path, so
  // this has to run after the lookup.
  if (const std::optional<FoundFile> found = LookUpBoardFile(folder, name, out)) {
    CheckTemplateFile(folder, name, *found, RowsOf(bulletin, doors_listed), codes, judge, out);
    return;
  }
  if (std::any_of(out.begin(), out.end(),
                  [&](const Finding& f) { return f.where == JoinPath(folder, name); })) {
    return;  // the lookup's refusal said why
  }
  // Tells a missing template from a missing folder, since a play ends with a different error for
  // each: 2 when only the file is missing, 3 when the folder is. Text and code of the finding both
  // follow this one flag.
  const std::optional<FileInfo> folder_info = StatPath(folder);
  const bool folder_there = folder_info && folder_info->IsFolder();
  out.push_back({Verdict::kFault, bulletin.template_path,
                 "the template of " + section +
                     (folder_there ? " is not there in any letter case"
                                   : ": its folder " + folder + " does not exist") +
                     ": every play is counted, then ends with error " +
                     std::to_string(folder_there ? kFileNotFound : kPathNotFound) +
                     ", and no bulletin of the board is rebuilt",
                 "make the template, or correct template in " + section + " of doortally.ini",
                 folder_there ? kFileNotFound : kPathNotFound});
}

// A note for a bulletin whose rows or counts come from a history that is
// not kept: a play shows it empty.
void NoteWithoutHistory(const ExtraBulletin& bulletin, const BoardConfig& config, Findings& out) {
  if (config.history_kept()) return;
  const std::string section = "[bulletin " + bulletin.name + "]";
  // Plays and callers can come only from the history, so they are noted whatever days says. A door
  // bulletin is noted only when days is above 0, as with 0 it uses the list's own counts.
  if (bulletin.shows != RowsShow::kDoors) {
    out.push_back({Verdict::kNote, kConfigName,
                   section + " shows " +
                       (bulletin.shows == RowsShow::kPlays ? "plays" : "callers") +
                       ", which come from the history, but no history is kept: it shows no row",
                   "set [history] file in doortally.ini"});
  } else if (bulletin.days > 0) {
    out.push_back({Verdict::kNote, kConfigName,
                   section + " counts the plays of its last " + std::to_string(bulletin.days) +
                       " days from the history, but no history is kept: every door shows none",
                   "set [history] file in doortally.ini, or days = 0 for the list's own counts"});
  }
}

// Each output the file names, judged as the door bulletin is, and none of
// them naming a file another names too.
void CheckOutputs(const BoardConfig& config, const std::string& door_bulletin, BoardJudge& judge,
                  const std::string& here, Findings& out) {
  const OutputRules rules = OutputRulesOf(config);
  std::vector<std::string> paths;
  // The play's bulletin is only put among the paths to compare; CheckOutput is not called for it
  // here. It is empty when no play is checked.
  if (!door_bulletin.empty()) paths.push_back(door_bulletin);
  if (config.door_bulletin_web_page) {
    CheckOutput(*config.door_bulletin_web_page, "the web page of the door bulletin", rules, judge,
                here, out);
    paths.push_back(*config.door_bulletin_web_page);
  }
  for (const ExtraBulletin& bulletin : config.bulletins) {
    const std::string section = "[bulletin " + bulletin.name + "]";
    CheckOutput(bulletin.output_path, "the output of " + section, rules, judge, here, out);
    paths.push_back(bulletin.output_path);
    if (bulletin.web_page_path) {
      CheckOutput(*bulletin.web_page_path, "the web page of " + section, rules, judge, here, out);
      paths.push_back(*bulletin.web_page_path);
    }
  }
  // Names are compared only after their links are followed, so that a link and its target count as
  // one file. If one path cannot be resolved, the comparison is given up for all of them.
  std::vector<ResolvedPath> targets;
  try {
    for (const std::string& path : paths) targets.push_back(FollowLinks(path));
  } catch (const RunError&) {
    return;  // the output's own finding says why
  }
  try {
    RefuseOutputsNamedTwice(targets);
  } catch (const RunError& error) {
    // The path the rule names is preferred; without detail the finding falls back to the file that
    // holds the settings.
    const std::string path = error.detail ? error.detail->path : kConfigName;
    out.push_back({Verdict::kFault, path,
                   "two outputs of the board name this file (through a link or another "
                   "spelling too), so one would overwrite the other: every play ends with "
                   "error 5 before it counts anything",
                   "give each bulletin and web page in doortally.ini a file of its own",
                   error.code});
  }
}

}  // namespace

// The order matters: the file must exist, be a plain file and be read in full before anything it
// names is looked at. The config returned is the one read, or a default one after any early
// return, so the caller needs no case for failure.
BoardConfig CheckBoardConfig(int doors_listed, const std::string& door_bulletin, DisplayCodes codes,
                             BoardJudge& judge, const std::string& here, Findings& out) {
  std::optional<FileInfo> info;
  try {
    info = StatPath(kConfigName);
  } catch (const RunError&) {
    // Called only for the finding it adds; its result is dropped, because a file that cannot even
    // be looked at sets nothing up.
    ReadConfig(out);  // which meets the same refusal, and says it
    return {};
  }
  if (!info) {
    out.push_back({Verdict::kOk, kConfigName,
                   "none here: no history is kept and no further bulletin or web page is built",
                   ""});
    return {};
  }
  // Not a fault, unlike a file that cannot be read: a play goes on without it, so the board is
  // checked as if it had no settings.
  if (!info->IsPlainFile()) {
    out.push_back({Verdict::kNote, kConfigName,
                   "is no plain file (a folder, a FIFO or a device): runs pass it over, and "
                   "nothing of it is set up",
                   ""});
    return {};
  }
  const std::optional<BoardConfig> config = ReadConfig(out);
  if (!config) return {};
  judge.LinksOnTheWay(kConfigName);
  judge.Require(kConfigName, *info, kWantRead,
                "every play and /B reads it first (and ends with error 5 before it counts "
                "anything)");
  // Added after the reading and the check of access, so "obeyed" is said only of a file whose
  // every line was accepted.
  out.push_back({Verdict::kOk, kConfigName, WhatItSetsUp(*info, *config), ""});
  if (config->history_kept()) CheckHistory(*config, judge, here, out);
  for (const ExtraBulletin& bulletin : config->bulletins) {
    NoteWithoutHistory(bulletin, *config, out);
    CheckFurtherTemplate(bulletin, doors_listed, codes, judge, out);
  }
  // Runs once, after the loop, because finding two outputs with one name needs the paths of all
  // the bulletins together.
  CheckOutputs(*config, door_bulletin, judge, here, out);
  return *config;
}

}  // namespace doortally
