#include "text/ini_stream.h"

#include <cstring>

namespace doortally {
namespace {

// The library's sizes: its line buffer, and the section and key names it
// keeps between lines (cut to one byte less).
constexpr int kMostLine = 200;
constexpr std::size_t kMostName = 50;

// Blanks as the C locale's isspace has them.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char* SkipBlanks(char* text) {
  while (*text != '\0' && IsBlank(*text)) ++text;
  return text;
}

// Cuts the blanks off the end of `text`, in place.
char* CutTrailingBlanks(char* text) {
  char* end = text + std::strlen(text);
  while (end > text && IsBlank(end[-1])) *--end = '\0';
  return text;
}

// The first of `stops` in `text` (none: only the end), or a ';' after a
// blank, which begins a comment; the terminating '\0' when there is none.
char* FindStopOrComment(char* text, const char* stops) {
  bool after_blank = false;
  while (*text != '\0' && (stops == nullptr || std::strchr(stops, *text) == nullptr) &&
         !(after_blank && *text == ';')) {
    after_blank = IsBlank(*text);
    ++text;
  }
  return text;
}

void CopyName(char (&to)[kMostName], const char* from) {
  std::strncpy(to, from, kMostName - 1);
  to[kMostName - 1] = '\0';
}

}  // namespace

int ParseIniStream(ini_reader reader, void* stream, ini_handler handler, void* user) {
  char line[kMostLine];
  char section[kMostName] = "";
  char previous_name[kMostName] = "";
  int line_number = 0;
  int error = 0;
  auto note_error = [&] {
    if (error == 0) error = line_number;
  };
  while (reader(line, kMostLine, stream) != nullptr) {
    ++line_number;
    char* start = line;
    if (line_number == 1 && std::strncmp(start, "\xEF\xBB\xBF", 3) == 0) start += 3;
    start = SkipBlanks(CutTrailingBlanks(start));
    if (*start == ';' || *start == '#' || *start == '\0') continue;  // a comment, or nothing
    if (previous_name[0] != '\0' && start > line) {
      // An indented line: more of the value of the key above, whole (the
      // library takes no comment out of it).
      if (handler(user, section, previous_name, start) == 0) note_error();
    } else if (*start == '[') {
      char* end = FindStopOrComment(start + 1, "]");
      if (*end == ']') {
        *end = '\0';
        CopyName(section, start + 1);
        previous_name[0] = '\0';
      } else {
        note_error();
      }
    } else {
      char* end = FindStopOrComment(start, "=:");
      if (*end != '=' && *end != ':') {
        note_error();
        continue;
      }
      *end = '\0';
      const char* name = CutTrailingBlanks(start);
      char* value = end + 1;
      *FindStopOrComment(value, nullptr) = '\0';
      value = CutTrailingBlanks(SkipBlanks(value));
      CopyName(previous_name, name);
      if (handler(user, section, name, value) == 0) note_error();
    }
  }
  return error;
}

}  // namespace doortally
