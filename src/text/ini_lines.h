// Feeds inih one line at a time from text in memory, whatever ends each
// (CR LF, LF or CR), with its leading blanks removed: boards indent their
// keys, and the library would take an indented line for the rest of the key
// above it. The lines and the section headers are counted as the library
// counts them, so a handler knows the line it was called for and tells one
// section from the next even when both have the same header.
#pragma once

#include <functional>
#include <string_view>

namespace doortally {

struct IniLines {
  std::string_view rest;
  int sections = 0;
  int line = 0;  // the line last fed, from 1
};

// inih's ini_reader over `stream`, an IniLines.
char* NextIniLine(char* out, int size, void* stream);

using IniKeyHandler =
    std::function<void(std::string_view section, std::string_view key, std::string_view value)>;

// Runs inih over `lines`, calling `on_key` for each key; what `on_key`
// throws is carried past the C library and thrown again here, and the
// library's running out of memory is std::bad_alloc. 0, or the number of the
// first line that is neither a [section] nor a key = value.
int ParseIniLines(IniLines& lines, const IniKeyHandler& on_key);

}  // namespace doortally
