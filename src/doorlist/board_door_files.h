// The door lists that boards keep in their own files, read for the names of
// their doors. Each reader takes the file's whole text and returns the names
// in the file's order, as the file holds them (no letter case or character
// set changed); a door without a name is passed over. A text the reader
// cannot make sense of raises DamagedDoorFile.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace doortally {

enum class BoardDoorFile {
  kSynchronet,  // ctrl/xtrn.ini: [prog:SECTION:CODE] sections, key name
  kWwiv,        // data/chains.json: chains[].description
  kMagicka,     // doors.ini: every section is a door, named by its header
  kEnvy,        // data/doors.toml: [[door]] tables, key name
};

// The format a file's name tells (its last part, any letter case).
std::optional<BoardDoorFile> BoardDoorFileNamed(std::string_view path);

// The file names that BoardDoorFileNamed knows, for messages.
inline constexpr std::string_view kBoardDoorFileNames =
    "xtrn.ini, chains.json, doors.ini OR doors.toml";

struct DamagedDoorFile {
  std::string reason;  // where and what, e.g. "LINE 7: NO = AND NO [SECTION]"
};

std::vector<std::string> SynchronetDoorNames(std::string_view text);
std::vector<std::string> WwivDoorNames(std::string_view text);
std::vector<std::string> MagickaDoorNames(std::string_view text);
std::vector<std::string> EnvyDoorNames(std::string_view text);

std::vector<std::string> BoardDoorNames(BoardDoorFile format, std::string_view text);

}  // namespace doortally
