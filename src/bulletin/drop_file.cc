#include "bulletin/drop_file.h"

#include <fcntl.h>

#include <optional>

#include "files/file.h"
#include "files/line_reader.h"
#include "text/cp437.h"
#include "text/text_fields.h"

namespace doortally {

Text CallerNameFromLine(std::string_view line) {
  std::string name = Utf8ToCp437IfUnicode(Text(line).view());
  for (char& c : name) {
    // Tested as an unsigned byte: as a signed char, CP437 characters from 128 up would be negative
    // and turn blank.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = ' ';  // no escape sequence reaches the bulletin
  }
  return UpCaseText(name);
}

Text ReadDoorSysUser(const std::string& directory) {
  RequireDirectory(directory);
  const std::optional<std::string> path = FindPlainFile(directory, kDropFileName);
  if (!path) return Text();
  LineReader reader(File::Open(*path, O_RDONLY));
  std::string line;
  for (int number = 1; number <= kCallerNameLine; ++number) line = reader.ReadLine();
  reader.Close();
  return CallerNameFromLine(line);
}

}  // namespace doortally
