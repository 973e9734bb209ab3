#include "doorlist/board_door_files.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

// Numbers by <charconv> and no formatters: with streams, the C++ library's
// locale set-up would be linked in and run at the start of every play.
#define TOML_FLOAT_CHARCONV 1
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include "files/file.h"
#include "text/cp437.h"
#include "text/ini_lines.h"

namespace doortally {
namespace {

constexpr struct {
  std::string_view name;
  BoardDoorFile format;
} kFormatByName[] = {
    {"xtrn.ini", BoardDoorFile::kSynchronet},
    {"chains.json", BoardDoorFile::kWwiv},
    {"doors.ini", BoardDoorFile::kMagicka},
    {"doors.toml", BoardDoorFile::kEnvy},
};

std::string LineText(std::size_t line) { return "LINE " + std::to_string(line); }

// --- INI ---------------------------------------------------------------------

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && EqualIgnoringCase(text.substr(0, start.size()), start);
}

struct IniScan {
  IniLines lines;
  BoardDoorFile format = BoardDoorFile::kSynchronet;
  int named_section = 0;  // the last section a name was taken from
  std::vector<std::string> names;

  void Key(std::string_view section, std::string_view key, std::string_view value) {
    if (lines.sections == named_section) return;  // one name per section
    if (format == BoardDoorFile::kMagicka) {
      if (section.empty()) return;  // keys above the first section, or under []
      names.emplace_back(section);
    } else {
      if (!StartsWithIgnoringCase(section, "prog:") || !EqualIgnoringCase(key, "name")) return;
      names.emplace_back(value);
    }
    named_section = lines.sections;
  }
};

std::vector<std::string> IniDoorNames(BoardDoorFile format, std::string_view text) {
  IniScan scan;
  scan.lines.rest = text;
  scan.format = format;
  const int result = ParseIniLines(
      scan.lines, [&](auto section, auto key, auto value) { scan.Key(section, key, value); });
  if (result > 0) {
    throw DamagedDoorFile{LineText(static_cast<std::size_t>(result)) +
                          " IS NEITHER A [SECTION] NOR A KEY = VALUE"};
  }
  return scan.names;
}

}  // namespace

std::optional<BoardDoorFile> BoardDoorFileNamed(std::string_view path) {
  const std::string name = BaseNameOf(std::string(path));
  for (const auto& row : kFormatByName) {
    if (EqualIgnoringCase(name, row.name)) return row.format;
  }
  return std::nullopt;
}

std::vector<std::string> SynchronetDoorNames(std::string_view text) {
  return IniDoorNames(BoardDoorFile::kSynchronet, text);
}

std::vector<std::string> MagickaDoorNames(std::string_view text) {
  return IniDoorNames(BoardDoorFile::kMagicka, text);
}

std::vector<std::string> WwivDoorNames(std::string_view text) {
  nlohmann::json root;
  try {
    root = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& error) {
    // A syntax error, or a number too large to hold: the library's words,
    // without its "[json.exception.parse_error.101] ".
    const std::string_view what = error.what();
    throw DamagedDoorFile{"NOT JSON: " + std::string(what.substr(what.find("] ") + 2))};
  }
  const auto chains = root.is_object() ? root.find("chains") : root.end();
  if (!root.is_object() || chains == root.end() || !chains->is_array()) {
    throw DamagedDoorFile{"NO LIST \"chains\" AT THE TOP"};
  }
  std::vector<std::string> names;
  for (std::size_t i = 0; i < chains->size(); ++i) {
    const nlohmann::json& chain = (*chains)[i];
    const std::string where = "chains[" + std::to_string(i) + "]";
    if (!chain.is_object()) throw DamagedDoorFile{where + " IS NOT AN OBJECT"};
    const auto description = chain.find("description");
    if (description == chain.end()) continue;
    if (!description->is_string()) throw DamagedDoorFile{where + ".description IS NOT A STRING"};
    names.push_back(description->get<std::string>());
  }
  return names;
}

namespace {

// toml++ 3.3 tests raw characters past ASCII for Unicode blanks with tables
// that miss some (it then reaches a point it marks unreachable), and does so
// even in valid files (after a line-ending backslash in a string). So it is
// given ASCII only: each such character written as its code in hexadecimal
// between two marks, with a mark that the file does not hold, and what it
// gives back has them written back.
class AsciiForToml {
 public:
  explicit AsciiForToml(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // the byte-order mark
    const std::optional<std::u32string> code_points = DecodeUtf8Text(text);
    if (!code_points) throw DamagedDoorFile{"NOT TOML: NOT UTF-8"};
    const std::size_t mark = std::string_view(kMarks).find_first_not_of(text);
    if (mark == std::string_view::npos)
      throw DamagedDoorFile{"NOT TOML: HOLDS ALL OF " + std::string(kMarks)};
    mark_ = kMarks[mark];
    for (const char32_t c : *code_points) {
      if (c < 0x80) {
        ascii_ += static_cast<char>(c);
      } else {
        char code[16];
        std::snprintf(code, sizeof code, "%c%X%c", mark_, static_cast<unsigned>(c), mark_);
        ascii_ += code;
      }
    }
  }

  const std::string& ascii() const { return ascii_; }

  std::string Restored(std::string_view text) const {
    std::string restored;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const std::size_t end = text[at] == mark_ ? text.find(mark_, at + 1) : std::string_view::npos;
      if (end == std::string_view::npos) {
        restored += text[at];
        continue;
      }
      const std::string_view code = text.substr(at + 1, end - at - 1);
      std::uint32_t c = 0;
      const auto [stop, error] = std::from_chars(code.data(), code.data() + code.size(), c, 16);
      if (error != std::errc() || stop != code.data() + code.size()) {
        restored += text[at];  // a mark the file wrote as an escape, no code
        continue;
      }
      AppendUtf8(restored, static_cast<char32_t>(c));
      at = end;
    }
    return restored;
  }

 private:
  static constexpr const char* kMarks = "`~^|";
  std::string ascii_;
  char mark_ = 0;
};

}  // namespace

std::vector<std::string> EnvyDoorNames(std::string_view text) {
  const AsciiForToml ascii(text);
  toml::table root;
  try {
    root = toml::parse(ascii.ascii());
  } catch (const toml::parse_error& error) {
    throw DamagedDoorFile{LineText(error.source().begin.line) +
                          ": NOT TOML: " + std::string(error.description())};
  }
  const toml::node* doors = root.get("door");
  if (doors == nullptr || !doors->is_array_of_tables()) {
    throw DamagedDoorFile{"NO [[door]] TABLES"};
  }
  std::vector<std::string> names;
  for (const toml::node& door : *doors->as_array()) {
    const toml::node* name = door.as_table()->get("name");
    if (name == nullptr) continue;
    if (!name->is_string()) {
      throw DamagedDoorFile{LineText(name->source().begin.line) + ": name IS NOT A STRING"};
    }
    names.push_back(ascii.Restored(name->as_string()->get()));
  }
  return names;
}

std::vector<std::string> BoardDoorNames(BoardDoorFile format, std::string_view text) {
  switch (format) {
    case BoardDoorFile::kSynchronet:
      return SynchronetDoorNames(text);
    case BoardDoorFile::kWwiv:
      return WwivDoorNames(text);
    case BoardDoorFile::kMagicka:
      return MagickaDoorNames(text);
    case BoardDoorFile::kEnvy:
      return EnvyDoorNames(text);
  }
  return {};
}

}  // namespace doortally
