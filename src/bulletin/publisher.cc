#include "bulletin/publisher.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

#include "files/buffered_writer.h"
#include "files/file_rewrite.h"
#include "files/run_error.h"
#include "files/writer_turn.h"

namespace doortally {
namespace {

// One output in the run: its turn, and whether this run holds it.
struct Publication {
  Output* output;
  WriterTurn turn;
  bool held = false;
};

// The one order in which every run takes the turns: by the lock file's
// identity, which all spellings of an output's path share.
bool TakenBefore(const Publication& a, const Publication& b) {
  const FileId& x = a.turn.lock_file().info().id;
  const FileId& y = b.turn.lock_file().info().id;
  return std::pair(x.device, x.inode) < std::pair(y.device, y.inode);
}

// Each held turn taken in order, waiting for it; for a play, one whose
// output a build since the play shows already is let go instead. True when
// any is held.
bool TakeTurns(std::vector<Publication>& publications, const std::optional<SourceVersion>& played) {
  bool any = false;
  for (Publication& publication : publications) {
    if (!publication.held) {
      if (!played) {
        publication.turn.Take();
        publication.held = true;
      } else {
        publication.held = publication.turn.TakeUnlessBuiltFrom(*played);
      }
    }
    any = any || publication.held;
  }
  return any;
}

// Takes every turn if none is had by another build, without waiting; false
// at the first that is, the turns had so far kept.
bool TryTakeTurns(std::vector<Publication>& publications) {
  for (Publication& publication : publications) {
    if (!publication.turn.TryTake()) return false;
    publication.held = true;
  }
  return true;
}

HistoryFigures ReadFigures(const std::vector<Publication>& publications,
                           const HistoryReader& read_history) {
  HistoryNeeds needs;
  for (const Publication& publication : publications) {
    if (!publication.held) continue;
    std::visit([&](const auto& renderer) { renderer.AddNeeds(needs); },
               publication.output->renderer);
  }
  if (needs.empty() || !read_history) return {};
  return read_history(needs);
}

// What the one read of the list brought, under its shared lock.
struct ListRead {
  std::optional<StoredDoorRecords> records;
  SourceVersion version;
  HistoryFigures figures;
};

void ReadList(const DoorListFile& list, const std::vector<Publication>& publications,
              const HistoryReader& read_history, ListRead& read) {
  read.records.emplace(list.ReadStoredDoorRecords(0, kRecordCount));
  read.version = list.version();
  read.figures = ReadFigures(publications, read_history);
}

}  // namespace

void Publish(std::vector<Output>& outputs, std::optional<DoorListFile> recorded,
             const HistoryReader& read_history) {
  const std::optional<SourceVersion> played =
      recorded ? std::optional<SourceVersion>(recorded->version()) : std::nullopt;
  // Readers may share the list from here on.
  if (recorded && !recorded->ShareLock()) recorded.reset();
  for (Output& output : outputs) {
    std::visit([](auto& renderer) { renderer.Open(); }, output.renderer);
  }
  // Anything but a plain file where an output goes is refused, as a folder
  // there is.
  for (const Output& output : outputs) {
    if (output.target.info && !output.target.info->IsPlainFile()) {
      RaiseRefusal(kAccessDenied, FileOp::kReplace, output.target.path, "not a plain file",
                   "name a plain file, or none, as the bulletin");
    }
  }
  // Each held from the read of the list until the new file is in place, so
  // a build that read an older list never moves its file over a newer one.
  std::vector<Publication> publications;
  publications.reserve(outputs.size());
  for (Output& output : outputs) publications.push_back({&output, WriterTurn(output.target)});
  std::sort(publications.begin(), publications.end(), TakenBefore);

  ListRead read;
  if (recorded && TryTakeTurns(publications)) {
    ReadList(*recorded, publications, read_history, read);
    recorded->CloseDoorList();
  } else {
    if (recorded) recorded->CloseDoorList();  // never held while we wait
    // Every build in turn reads the list anew, so one that read our play's
    // count or a later one, and whose output is still in place, holds it.
    if (!TakeTurns(publications, played)) return;
    DoorListFile list = OpenDoorList(LockMode::kShared);
    ReadList(list, publications, read_history, read);
    list.CloseDoorList();
  }

  const BoardRead board{*read.records, read.figures.periods, read.figures.recent,
                        read.figures.today};
  std::vector<std::unique_ptr<FileRewrite>> files;
  for (const Publication& publication : publications) {
    if (!publication.held) continue;
    const WriterTurn& turn = publication.turn;
    const FileRewrite& file = *files.emplace_back(std::make_unique<FileRewrite>(
        ResolvedPath{publication.output->target.path, turn.file_info()}, turn.lock_file()));
    BufferedWriter writer(file.file());
    ByteSink out(writer);
    std::visit([&](auto& renderer) { renderer.Render(board, out); }, publication.output->renderer);
    writer.Flush();
  }
  auto file = files.begin();
  for (const Publication& publication : publications) {
    if (!publication.held) continue;
    (*file)->Commit();
    // Only once the file is in place: a build killed before never counts.
    publication.turn.RecordBuild(read.version, (*file)->committed());
    ++file;
  }
}

}  // namespace doortally
