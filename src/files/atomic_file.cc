#include "files/atomic_file.h"

#include <string>
#include <string_view>

#include "files/file.h"

namespace doortally {

std::string FixedTemporaryName(const std::string& target) {
  // Appended, not "." + name: GCC 12 at -O3 warns of an overlap in that form.
  std::string name = ".";
  name += BaseNameOf(target);
  name += ".tmp";
  return name;
}

bool IsTemporaryNameOf(std::string_view name, const std::string& target) {
  const std::string fixed = FixedTemporaryName(target);
  if (!name.starts_with(fixed) || name.find('/') != std::string_view::npos) return false;
  return name.size() == fixed.size() || name[fixed.size()] == '.';
}

}  // namespace doortally
