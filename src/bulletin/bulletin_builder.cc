#include "bulletin/bulletin_builder.h"

#include <fcntl.h>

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

}  // namespace

void BuildBulletin(const std::string& bulletin_path, std::string_view banner) {
  TemplateWalk walk{LineReader(OpenIgnoringCase(".", kTemplateName, O_RDONLY))};
  AtomicFile bulletin(bulletin_path);
  const std::vector<DoorRecord> records = ReadDoorsInOrder();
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
