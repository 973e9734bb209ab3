#include "text/ini_lines.h"

#include <algorithm>
#include <cstddef>

namespace doortally {

char* NextIniLine(char* out, int size, void* stream) {
  IniLines& lines = *static_cast<IniLines*>(stream);
  if (lines.rest.empty()) return nullptr;
  std::size_t end = lines.rest.find_first_of("\r\n");
  if (end == std::string_view::npos) end = lines.rest.size();
  std::string_view line = lines.rest.substr(0, end);
  std::size_t next = end;
  if (next < lines.rest.size()) {
    next += lines.rest.compare(next, 2, "\r\n") == 0 ? 2 : 1;
  }
  lines.rest.remove_prefix(next);
  ++lines.line;
  line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
  if (!line.empty() && line.front() == '[') ++lines.sections;
  // A line longer than the library's buffer is cut: the rest is no name.
  const std::size_t kept = std::min(line.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(line.data(), kept, out);
  out[kept] = '\0';
  return out;
}

}  // namespace doortally
