/*
 * Looks a board file up by name, reports what the lookup met, and judges a template for the
 * players and for its text. A failure becomes a finding in `out` instead of ending the check, so
 * later checks still run. LookUpBoardFile comes first: the FoundFile it gives is what
 * NoteLetterCase and CheckTemplateFile take. For a template, the findings come in a set order:
 * letter case, links, access, exposure, then the text.
 */
#include "check/board_file_check.h"

#include <span>
#include <vector>

#include "bulletin/template_walk.h"
#include "check/accounts.h"
#include "files/run_error.h"

namespace doortally {

std::optional<FoundFile> LookUpBoardFile(const std::string& folder, std::string_view name,
                                         Findings& out) {
  // The span is a list of one name laid over the parameter itself, so it is good only for this
  // call. Any RunError other than kAccessDenied is reported as a loop of links, with its own code
  // kept as the play's error.
  try {
    return FindFirstPlainFile(folder, std::span(&name, 1));
  } catch (const RunError& error) {
    out.push_back({Verdict::kFault, JoinPath(folder, name),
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

void NoteLetterCase(const std::string& folder, const FoundFile& found, std::string_view name,
                    Findings& out) {
  const std::string named = JoinPath(folder, name);
  if (found.path != named) {
    out.push_back(
        {Verdict::kNote, found.path,
         "found for " + named + " in another letter case: plays find it so, as DOS boards wrote it",
         ""});
  }
  // An unlisted folder ends the notes quietly, since the file itself was already found. With
  // "Doors.dat" read for "doors.dat", an entry "DOORS.DAT" gets a note here, while "Doors.dat" is
  // passed over as the path in use.
  const std::optional<std::vector<FolderEntry>> entries = FolderEntries(folder);
  if (!entries) return;
  for (const FolderEntry& entry : *entries) {
    const std::string path = JoinPath(folder, entry.name);
    if (path != found.path && EqualIgnoringCase(entry.name, name)) {
      out.push_back({Verdict::kNote, path,
                     "another spelling of " + named + " that no run reads (" + found.path +
                         " is read): edit that one",
                     ""});
    }
  }
}

void CheckTemplateFile(const std::string& folder, std::string_view name, const FoundFile& found,
                       const TemplateRows& rows, DisplayCodes codes, BoardJudge& judge,
                       Findings& out) {
  NoteLetterCase(folder, found, name, out);
  judge.LinksOnTheWay(found.path);
  judge.Require(found.path, found.info, kWantRead,
                "every play reads it to rebuild the bulletin (the play is counted first, "
                "then the build fails)");
  judge.Exposure(found.path, found.info);
  try {
    const std::vector<TemplateLine> lines =
        ReadTemplate(OpenIgnoringCase(folder, name, Access::kRead));
    Findings text = CheckTemplateLines(lines, found.path, rows, codes);
    // When the text's findings open with an ok line, the owner and mode are put before its words,
    // so one line tells both. Findings that open with a note or a fault are passed on unchanged.
    if (!text.empty() && text.front().verdict == Verdict::kOk) {
      text.front().what = OwnerAndMode(found.info) + ", " + text.front().what;
    }
    out.insert(out.end(), text.begin(), text.end());
  } catch (const RunError& error) {
    // Only a note: that this account cannot read the text says nothing of the players, whose
    // access Require has judged above.
    out.push_back({Verdict::kNote, found.path,
                   "its text is not checked: this account cannot read it (error " +
                       std::to_string(error.code) + ")",
                   ""});
  }
}

}  // namespace doortally
