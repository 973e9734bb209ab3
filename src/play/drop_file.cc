#include "play/drop_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <utility>

#include "files/break_flag.h"
#include "files/file.h"
#include "files/line_reader.h"
#include "files/run_error.h"
#include "files/run_warnings.h"
#include "text/cp437.h"

namespace doortally {
namespace {

// The line a choice takes from a drop file, and the one taken when that is
// blank or missing (0: none).
struct NameLines {
  int first;
  int fallback;
};

NameLines LinesOf(bool door32, CallerChoice choice) {
  switch (choice) {
    case CallerChoice::kHandle:
      return door32 ? NameLines{7, 6} : NameLines{36, 10};
    case CallerChoice::kRealName:
      return door32 ? NameLines{6, 0} : NameLines{10, 0};
    case CallerChoice::kBoardDefault:
      break;
  }
  return door32 ? NameLines{7, 6} : NameLines{10, 0};
}

// A line cut at the limit may end inside a UTF-8 character. When the rest
// is UTF-8, that character is dropped, so that the rest reads as UTF-8.
std::string_view WithoutCutCharacter(std::string_view kept) {
  for (std::size_t back = 1; back <= std::min<std::size_t>(3, kept.size()); ++back) {
    const std::string_view tail = kept.substr(kept.size() - back);
    if ((static_cast<unsigned char>(tail[0]) & 0xC0) == 0x80) continue;  // a continuation byte
    const std::optional<Utf8Decoded> decoded = DecodeUtf8(tail);
    if (!decoded || decoded->length != 0) return kept;  // whole, or not UTF-8
    const std::string_view rest = kept.substr(0, kept.size() - back);
    return DecodeUtf8Text(rest) ? rest : kept;
  }
  return kept;
}

Text SafeCallerName(std::string_view kept, bool cut) {
  return Text(StoredCapitals(cut ? WithoutCutCharacter(kept) : kept));
}

// The node number on a drop file's node line.
std::optional<int> NodeNumber(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  line = line.substr(first, line.find_last_not_of(' ') + 1 - first);
  int node = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), node);
  if (error != std::errc() || end != line.data() + line.size() || node < 0 || node > 65535) {
    return std::nullopt;
  }
  return node;
}

bool IsBlank(const Text& name) {
  return std::all_of(name.view().begin(), name.view().end(), [](char c) { return c == ' '; });
}

// The drop file open for reading, and whether it has DOOR32.SYS's layout.
struct DropFile {
  File file;
  bool door32;
};

// The drop file that `drop_path` names: the file itself, its layout told by
// its name, or the first of DOOR.SYS and DOOR32.SYS in the folder. A board
// that names the file it wrote is never misled by an older drop file of the
// other kind in the same folder.
std::optional<DropFile> OpenDropFile(const std::string& drop_path) {
  if (std::optional<File> named = OpenPlainFile(drop_path, Access::kRead)) {
    const std::string name = BaseNameOf(drop_path);
    if (EqualIgnoringCase(name, kDropFileName)) return DropFile{std::move(*named), false};
    if (EqualIgnoringCase(name, kDoor32FileName)) return DropFile{std::move(*named), true};
    // A file whose layout is not known here, as any path that is no folder.
    RaiseRefusal(kPathNotFound, FileOp::kOpen, drop_path,
                 "a file named neither DOOR.SYS nor DOOR32.SYS, whose layout is not known",
                 "name the node's folder, or its DOOR.SYS or DOOR32.SYS");
  }
  const std::array<std::string_view, 2> names = {kDropFileName, kDoor32FileName};
  std::optional<OpenedFile> found = OpenFirstPlainFile(drop_path, names, Access::kRead);
  if (!found) return std::nullopt;
  return DropFile{std::move(found->file), names[found->index] == kDoor32FileName};
}

}  // namespace

Text CallerNameFromLine(std::string_view line) {
  return SafeCallerName(line.substr(0, std::min(line.size(), kDropLineLimit)),
                        line.size() > kDropLineLimit);
}

Text ReadDoorSysUser(const std::string& drop_path, CallerChoice choice) {
  return ReadDropFile(drop_path, choice).caller;
}

DropFileFacts ReadDropFile(const std::string& drop_path, CallerChoice choice) {
  std::optional<DropFile> found = OpenDropFile(drop_path);
  if (!found) {
    NoteRunWarning("no " + std::string(kDropFileName) + " or " + std::string(kDoor32FileName) +
                   " in " + drop_path + " (" + AbsolutePath(drop_path) +
                   "): the play is counted with no caller; fix: the board must write the node's "
                   "drop file there before the door runs, and the first argument must name that "
                   "folder or the file");
    return {};
  }
  const NameLines lines = LinesOf(found->door32, choice);
  const int node_line = found->door32 ? 11 : 4;
  LineReader reader(std::move(found->file));
  Text first;
  Text fallback;
  DropFileFacts facts;
  for (int number = 1; number <= std::max({lines.first, lines.fallback, node_line}); ++number) {
    ThrowIfBreakRequested();
    if (reader.AtEnd()) break;  // past the end every line is empty
    const LineReader::LineStart line = reader.ReadLineStart(kDropLineLimit);
    if (number == lines.first) first = SafeCallerName(line.text, line.cut);
    if (number == lines.fallback) fallback = SafeCallerName(line.text, line.cut);
    if (number == node_line && !line.cut) facts.node = NodeNumber(line.text);
  }
  reader.Close();
  facts.caller = lines.fallback != 0 && IsBlank(first) ? fallback : first;
  return facts;
}

}  // namespace doortally
