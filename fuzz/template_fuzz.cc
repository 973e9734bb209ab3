#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "bulletin/row_line.h"
#include "check/template_check.h"
#include "files/file.h"
#include "files/line_reader.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "private_folder.h"

namespace doortally::fuzz {

// The first 59 bytes are a door's record, the rest a template: every line is
// read as the bulletin reads it, filled as a row (the quick way and the long
// way alike) and blanked as a leftover, and the whole template checked as
// --check checks it.
int FuzzTemplate(const std::uint8_t* data, std::size_t size) {
  static const std::string directory = MakePrivateFolder("doortally-fuzz-template-");
  static const std::string path = directory + "/template";
  // Registered after `directory` exists, so it runs before it is destroyed.
  static const bool cleanup_registered = std::atexit([] {
                                           std::error_code ignored;
                                           std::filesystem::remove_all(directory, ignored);
                                         }) == 0;
  FUZZ_CHECK(cleanup_registered);
  RecordBytes bytes{};
  const std::size_t record_size = std::min(size, bytes.size());
  std::copy_n(data, record_size, bytes.begin());
  const DoorRecord record = DoorRecord::FromBytes(bytes);
  {
    File file = File::Open(path, Access::kCreate);
    file.Write(data + record_size, size - record_size);
    file.Close();
  }
  LineReader reader(File::Open(path, Access::kRead));
  std::size_t lines = 0;
  std::vector<TemplateLine> template_lines;
  while (!reader.AtEnd()) {
    const std::string line = reader.ReadLine();
    template_lines.emplace_back(line);
    FUZZ_CHECK(line.find_first_of("\r\x1A") == std::string::npos);
    FUZZ_CHECK(++lines <= size);  // every line costs at least one byte
    FUZZ_CHECK(BlankPlaceholders(line).size() == line.size());
    if (!IsRowLine(line)) continue;
    const int record_index = static_cast<int>(lines % 999);
    const std::string filled = FillRowLine(line, record_index, record);
    FUZZ_CHECK(filled == FillRowLineInTurn(line, record_index, record));
    if (FieldsFitPlaceholders(record_index, record)) FUZZ_CHECK(filled.size() == line.size());
  }
  // Every check says what it found, and a fault says its fix too.
  const auto codes = static_cast<DisplayCodes>(record.TimesPlayed % 3);
  TemplateRows further = DoorBulletinRows(record.LastPlayDay);
  further.kind = TemplateKind::kFurtherBulletin;
  for (const TemplateRows& rows : {DoorBulletinRows(record.LastPlayDay), further}) {
    const Findings findings = CheckTemplateLines(template_lines, "t", rows, codes);
    FUZZ_CHECK(!findings.empty());
    for (const Finding& finding : findings) {
      FUZZ_CHECK(!finding.what.empty());
      FUZZ_CHECK(finding.verdict != Verdict::kFault || !finding.fix.empty());
    }
  }
  return 0;
}

}  // namespace doortally::fuzz
