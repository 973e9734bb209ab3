#include "bulletin/bulletin_builder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <vector>

#include "bulletin/row_line.h"
#include "doorlist/door_list_file.h"
#include "files/atomic_file.h"
#include "files/break_flag.h"
#include "files/buffered_writer.h"
#include "files/line_reader.h"
#include "files/run_error.h"

namespace doortally {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kClosingIndent = "   ";

void WriteLine(BufferedWriter& out, std::string_view line) {
  // Between lines a break tears nothing: the temporary file just goes.
  ThrowIfBreakRequested();
  out.Write(line);
  out.Write(kLineEnd);
}

// The template as the door loop walks it. It stays open and is rewound at its
// end; a template that fits one read block is read from disk only once.
struct TemplateWalk {
  LineReader reader;
  bool row_line_since_top = false;
};

// The next row line of the template; the lines before it go to the bulletin.
// Nothing once a whole pass from the first line to the end met no row line:
// such a template has no place for a door, and copying it again would never
// end.
std::optional<std::string> NextRowLine(TemplateWalk& walk, BufferedWriter& out) {
  for (;;) {
    if (walk.reader.AtEnd()) {
      if (!walk.row_line_since_top) return std::nullopt;
      walk.reader.Rewind();
      walk.row_line_since_top = false;
      continue;
    }
    std::string line = walk.reader.ReadLine();
    if (IsRowLine(line)) {
      walk.row_line_since_top = true;
      return line;
    }
    WriteLine(out, line);
  }
}

// The rest of the template, from wherever the door loop left it, with the
// placeholders blanked. At least one line is written: an empty one when the
// last door took the template's last line.
void FinishTemplate(LineReader& reader, BufferedWriter& out) {
  do {
    WriteLine(out, BlankPlaceholders(reader.ReadLine()));
  } while (!reader.AtEnd());
}

// All records in one read; the lock is held for that read only, so plays on
// other nodes never wait for the bulletin to be written.
std::vector<DoorRecord> ReadDoorsInOrder() {
  DoorListFile list = OpenDoorList(LockMode::kShared);
  std::vector<DoorRecord> records = list.ReadDoorRecords(0, kRecordCount);
  list.CloseDoorList();
  return records;
}

// Waits for the build under way in the bulletin's folder, unless another
// play already waits to build this bulletin: that one reads the door list
// after our play was recorded, so its bulletin shows our play as well, and
// ours is left out (false). The one that waits marks the bulletin with a
// shared lock until its turn has come, so at most one waits and every other
// play goes on at once.
bool WaitForTurnToBuild(const FolderLock& builders, const std::string& bulletin) {
  const std::optional<File> mark = File::OpenIfExists(bulletin, O_RDWR | O_NONBLOCK);
  if (mark) {
    if (!mark->TryLock(LockMode::kExclusive)) return false;
    mark->Lock(LockMode::kShared);  // ours alone: at once
  }
  builders.Lock();
  return true;  // the mark goes before we read the list
}

// True when `target` is the door list or the template, or a name in the
// current directory that their lookup could take for one of them. Costs no
// system call unless the name matches or the file has other names.
bool NamesABoardFile(const ResolvedPath& target) {
  const std::string name = BaseNameOf(target.path);
  if (EqualIgnoringCase(name, kDoorListName) || EqualIgnoringCase(name, kTemplateName)) {
    const std::optional<struct stat> folder = StatPath(DirectoryOf(target.path));
    const std::optional<struct stat> here = StatPath(".");
    if (folder && here && SameFile(*folder, *here)) return true;
  }
  if (!target.info || target.info->st_nlink < 2) return false;
  for (const std::string_view board_file : {kDoorListName, kTemplateName}) {
    const std::optional<std::string> path = FindPlainFile(".", board_file);
    const std::optional<struct stat> info = path ? StatPath(*path) : std::nullopt;
    if (info && SameFile(*info, *target.info)) return true;
  }
  return false;
}

}  // namespace

ResolvedPath ResolveBulletinPath(const std::string& bulletin_path) {
  ResolvedPath target = FollowLinks(bulletin_path);
  if (NamesABoardFile(target)) Raise(kAccessDenied);
  return target;
}

void BuildBulletin(const std::string& bulletin_path, std::string_view banner) {
  BuildBulletin(ResolveBulletinPath(bulletin_path), banner);
}

void BuildBulletin(ResolvedPath bulletin_path, std::string_view banner,
                   std::optional<DoorListFile> recorded) {
  // Readers may share the list from here on.
  if (recorded && !recorded->ShareLock()) recorded.reset();
  TemplateWalk walk{LineReader(OpenIgnoringCase(".", kTemplateName, O_RDONLY))};
  // Held from the read of the list until the new bulletin is in place, so a
  // build that read an older list never moves its bulletin over a newer one.
  const FolderLock builders(DirectoryOf(bulletin_path.path));
  const bool our_turn = builders.TryLock();
  std::vector<DoorRecord> records;
  if (recorded && our_turn) {
    records = recorded->ReadDoorRecords(0, kRecordCount);
    recorded->CloseDoorList();
  } else {
    if (recorded) recorded->CloseDoorList();  // never held while we wait
    if (!our_turn && !WaitForTurnToBuild(builders, bulletin_path.path)) return;
    records = ReadDoorsInOrder();
  }
  AtomicFile bulletin(std::move(bulletin_path));
  BufferedWriter out(bulletin.file());
  for (int index = 0; index < kRecordCount; ++index) {
    // A short list with no free slot before its end.
    if (static_cast<std::size_t>(index) == records.size()) Raise(kReadPastEnd);
    const DoorRecord& record = records[static_cast<std::size_t>(index)];
    if (record.IsFreeSlot()) break;
    std::optional<std::string> row = NextRowLine(walk, out);
    if (!row) break;
    WriteLine(out, FillRowLine(std::move(*row), index, record));
  }
  FinishTemplate(walk.reader, out);
  WriteLine(out, std::string(kClosingIndent) + std::string(banner));
  out.Flush();
  walk.reader.Close();
  bulletin.Commit();
}

}  // namespace doortally
