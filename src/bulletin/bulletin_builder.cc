#include "bulletin/bulletin_builder.h"

#include <algorithm>
#include <span>
#include <vector>

#include "bulletin/row_line.h"
#include "doorlist/door_list_file.h"
#include "files/break_flag.h"
#include "files/buffered_writer.h"
#include "files/file_rewrite.h"
#include "files/line_reader.h"
#include "files/lock_file.h"
#include "files/run_error.h"
#include "files/writer_turn.h"

namespace doortally {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kClosingIndent = "   ";

// Room in the output for the next line of `size` characters, its line end
// already behind it. Each line is made right there in the output buffer.
std::span<char> NewLine(BufferedWriter& out, std::size_t size) {
  // Between lines a break tears nothing: the temporary file just goes.
  ThrowIfBreakRequested();
  const std::span<char> room = out.Extend(size + kLineEnd.size());
  std::copy(kLineEnd.begin(), kLineEnd.end(), room.begin() + static_cast<std::ptrdiff_t>(size));
  return room.first(size);
}

void WriteLine(BufferedWriter& out, std::string_view line) {
  std::copy(line.begin(), line.end(), NewLine(out, line.size()).begin());
}

// Where the door loop stands in the template, which it starts again from its
// first line whenever it runs out.
struct TemplateWalk {
  const std::vector<TemplateLine>& lines;
  std::size_t next = 0;
  bool row_line_since_top = false;

  bool AtEnd() const { return next == lines.size(); }
};

// The next row line of the template; the lines before it go to the bulletin.
// Nothing once a whole pass from the first line to the end met no row line:
// such a template has no place for a door, and copying it again would never
// end.
const TemplateLine* NextRowLine(TemplateWalk& walk, BufferedWriter& out) {
  for (;;) {
    if (walk.AtEnd()) {
      if (!walk.row_line_since_top) return nullptr;
      walk.next = 0;
      walk.row_line_since_top = false;
      continue;
    }
    const TemplateLine& line = walk.lines[walk.next++];
    if (line.is_row_line()) {
      walk.row_line_since_top = true;
      return &line;
    }
    WriteLine(out, line.text());
  }
}

// A row is the line copied into the output with the fields written over its
// placeholders; a field wider than its placeholder moves the rest of the line.
void WriteRow(BufferedWriter& out, const TemplateLine& line, int index, const DoorRecord& record,
              DisplayCodes codes) {
  if (FieldsFitPlaceholders(index, record)) {
    line.FillInto(NewLine(out, line.text().size()), index, record, codes);
  } else {
    WriteLine(out, FillRowLine(line.text(), index, record, codes));
  }
}

// The rest of the template, from wherever the door loop left it, with the
// placeholders blanked. At least one line is written: an empty one when the
// last door took the template's last line.
void FinishTemplate(TemplateWalk& walk, BufferedWriter& out) {
  do {
    if (walk.AtEnd()) {
      WriteLine(out, "");
    } else {
      const TemplateLine& line = walk.lines[walk.next++];
      line.BlankInto(NewLine(out, line.text().size()));
    }
  } while (!walk.AtEnd());
}

// True when `target` is the door list or the template, compared as files
// (through any link, hard link or spelling), or a name in the current
// directory that their lookup could take for one of them.
bool NamesABoardFile(const ResolvedPath& target) {
  const std::string name = BaseNameOf(target.path);
  if (EqualIgnoringCase(name, kDoorListName) || EqualIgnoringCase(name, kTemplateName)) {
    const std::optional<FileInfo> folder = StatPath(DirectoryOf(target.path));
    const std::optional<FileInfo> here = StatPath(".");
    if (folder && here && SameFile(*folder, *here)) return true;
  }
  if (!target.info) return false;  // nothing there yet, so neither of them
  for (const std::string_view board_file : {kDoorListName, kTemplateName}) {
    const std::optional<FoundFile> found = FindFirstPlainFile(".", std::span(&board_file, 1));
    if (found && SameFile(found->info, *target.info)) return true;
  }
  return false;
}

// One build, in the bulletin's turn, unless a build since the play of
// `recorded` was counted shows it already.
void BuildOnce(const ResolvedPath& target, std::string_view banner,
               std::optional<DoorListFile> recorded, DisplayCodes codes) {
  const std::optional<SourceVersion> played =
      recorded ? std::optional<SourceVersion>(recorded->version()) : std::nullopt;
  // Readers may share the list from here on.
  if (recorded && !recorded->ShareLock()) recorded.reset();
  File template_file = OpenIgnoringCase(".", kTemplateName, Access::kRead);
  // Anything but a plain file where the bulletin goes is refused, as a
  // folder there is.
  if (target.info && !target.info->IsPlainFile()) {
    RaiseRefusal(kAccessDenied, FileOp::kReplace, target.path, "not a plain file",
                 "name a plain file, or none, as the bulletin");
  }
  // Held from the read of the list until the new bulletin is in place, so a
  // build that read an older list never moves its bulletin over a newer one.
  WriterTurn turn(target);
  std::optional<StoredDoorRecords> read;
  SourceVersion read_version;
  if (recorded && turn.TryTake()) {
    read.emplace(recorded->ReadStoredDoorRecords(0, kRecordCount));
    read_version = recorded->version();
    recorded->CloseDoorList();
  } else {
    if (recorded) recorded->CloseDoorList();  // never held while we wait
    // Every build in turn reads the list anew, so one that read our play's
    // count or a later one, and whose bulletin is still in place, holds it.
    if (!played) {
      turn.Take();
    } else if (!turn.TakeUnlessBuiltFrom(*played)) {
      return;
    }
    DoorListFile list = OpenDoorList(LockMode::kShared);
    read.emplace(list.ReadStoredDoorRecords(0, kRecordCount));
    read_version = list.version();
    list.CloseDoorList();
  }
  const StoredDoorRecords& records = *read;
  FileRewrite bulletin(ResolvedPath{target.path, turn.file_info()}, turn.lock_file());
  const std::vector<TemplateLine> template_lines = ReadTemplate(std::move(template_file));
  TemplateWalk walk{template_lines};
  BufferedWriter out(bulletin.file());
  for (int index = 0; index < kRecordCount; ++index) {
    // A short list with no free slot before its end.
    if (static_cast<std::size_t>(index) == records.size()) Raise(kReadPastEnd);
    const DoorRecord record = records[static_cast<std::size_t>(index)];
    if (record.IsFreeSlot()) break;
    const TemplateLine* row = NextRowLine(walk, out);
    if (row == nullptr) break;
    WriteRow(out, *row, index, record, codes);
  }
  FinishTemplate(walk, out);
  WriteLine(out, std::string(kClosingIndent) + std::string(banner));
  out.Flush();
  bulletin.Commit();
  // Only once the bulletin is in place: a build killed before never counts.
  turn.RecordBuild(read_version, bulletin.committed());
}

}  // namespace

std::vector<TemplateLine> ReadTemplate(File file) {
  LineReader reader(std::move(file));
  std::vector<TemplateLine> lines;
  while (!reader.AtEnd()) lines.emplace_back(reader.ReadLine());
  reader.Close();
  return lines;
}

ResolvedPath ResolveBulletinPath(const std::string& bulletin_path) {
  ResolvedPath target = FollowLinks(bulletin_path);
  // Nor may it name a lock file: replacing one would part its writers.
  if (NamesABoardFile(target) || NamesALockFile(target.path)) {
    RaiseRefusal(kAccessDenied, FileOp::kReplace, target.path,
                 "it is the door list, the template or a lock file",
                 "name another file as the bulletin");
  }
  return target;
}

void BuildBulletin(const std::string& bulletin_path, std::string_view banner, DisplayCodes codes) {
  BuildBulletin(ResolveBulletinPath(bulletin_path), banner, std::nullopt, codes);
}

void BuildBulletin(const ResolvedPath& bulletin, std::string_view banner,
                   std::optional<DoorListFile> recorded, DisplayCodes codes) {
  BuildOnce(bulletin, banner, std::move(recorded), codes);
}

}  // namespace doortally
