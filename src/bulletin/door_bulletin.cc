#include "bulletin/door_bulletin.h"

#include "bulletin/template_walk.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// A row is the line copied into the output with the fields written over its
// placeholders; a field wider than its placeholder moves the rest of the line.
void WriteRow(ByteSink& out, const TemplateLine& line, int index, const DoorRecord& record,
              DisplayCodes codes) {
  if (FieldsFitPlaceholders(index, record)) {
    line.FillInto(NewLine(out, line.text().size()), index, record, codes);
  } else {
    WriteLine(out, FillRowLine(line.text(), index, record, codes));
  }
}

}  // namespace

void DoorBulletin::Open() {
  if (!template_file_ && !lines_)
    template_file_ = OpenIgnoringCase(".", kTemplateName, Access::kRead);
}

void DoorBulletin::Render(const BoardRead& read, ByteSink& out) {
  if (!lines_) {
    lines_ = ReadTemplate(std::move(*template_file_));
    template_file_.reset();
  }
  const StoredDoorRecords& records = read.records;
  TemplateWalk walk(*lines_, out);
  for (int index = 0; index < kRecordCount; ++index) {
    // A short list with no free slot before its end.
    if (static_cast<std::size_t>(index) == records.size()) Raise(kReadPastEnd);
    const DoorRecord record = records[static_cast<std::size_t>(index)];
    if (record.IsFreeSlot()) break;
    const TemplateLine* row = walk.NextRowLine();
    if (row == nullptr) break;
    WriteRow(out, *row, index, record, codes_);
  }
  walk.Finish(banner_,
              [](const TemplateLine& line, std::span<char> room) { line.BlankInto(room); });
}

}  // namespace doortally
