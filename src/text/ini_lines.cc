/*
 * Hands inih its lines from memory through a callback, and passes each key on to a C++ handler.
 * The text still to be read and both counters sit in the caller's IniLines, updated before the
 * library sees the line.
 */
#include "text/ini_lines.h"

#include <ini.h>

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>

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
  // A line of blanks alone gives npos, which min turns into the whole line.
  line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
  if (!line.empty() && line.front() == '[') ++lines.sections;
  // A line longer than the library's buffer is cut: the rest is no name.
  const std::size_t kept = std::min(line.size(), static_cast<std::size_t>(size - 1));
  std::copy_n(line.data(), kept, out);
  out[kept] = '\0';
  return out;
}

namespace {

struct IniParse {
  const IniKeyHandler& on_key;
  std::exception_ptr failure;  // nothing may be thrown through the C library
};

int OnIniKey(void* user, const char* section, const char* key, const char* value) {
  IniParse& parse = *static_cast<IniParse*>(user);
  try {
    parse.on_key(section, key, value);
    return 1;
  } catch (...) {
    // ParseIniStream reads on after a 0, so a later exception replaces this one.
    parse.failure = std::current_exception();
    return 0;
  }
}

}  // namespace

int ParseIniLines(IniLines& lines, const IniKeyHandler& on_key) {
  IniParse parse{on_key, nullptr};
  const int result = ini_parse_stream(NextIniLine, &lines, OnIniKey, &parse);
  // Checked before the result, which a failed handler can make a line number.
  if (parse.failure) std::rethrow_exception(parse.failure);
  if (result < 0) throw std::bad_alloc();  // the library's only other failure
  return result;
}

}  // namespace doortally
