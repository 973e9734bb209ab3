#include "files/account_names.h"

#include <charconv>
#include <fstream>
#include <optional>
#include <string_view>

namespace doortally {
namespace {

// The name on the line of `table` (passwd or group form: name, password,
// id, ...) whose id is `id`.
std::optional<std::string> NameFor(const char* table, unsigned long id) {
  std::ifstream file(table);
  std::string line;
  while (std::getline(file, line)) {
    const std::size_t name_end = line.find(':');
    if (name_end == std::string::npos) continue;
    const std::size_t id_begin = line.find(':', name_end + 1);
    if (id_begin == std::string::npos) continue;
    const std::size_t id_end = line.find(':', id_begin + 1);
    const std::string_view field =
        std::string_view(line).substr(id_begin + 1, id_end - id_begin - 1);
    unsigned long value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error == std::errc() && end == field.data() + field.size() && value == id) {
      return line.substr(0, name_end);
    }
  }
  return std::nullopt;
}

std::string IdText(const char* table, std::string_view kind, unsigned long id) {
  const std::string number = std::string(kind) + " " + std::to_string(id);
  const std::optional<std::string> name = NameFor(table, id);
  return name ? *name + " (" + number + ")" : number;
}

}  // namespace

std::string AccountText(uid_t uid) { return IdText("/etc/passwd", "uid", uid); }

std::string GroupText(gid_t gid) { return IdText("/etc/group", "gid", gid); }

}  // namespace doortally
