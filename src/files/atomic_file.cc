#include "files/atomic_file.h"

#include <random>
#include <string>
#include <string_view>

#include "files/file.h"
#include "files/lock_file.h"
#include "files/path_syntax.h"
#include "files/temporary_names.h"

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
  // A name with a separator would lead out of the target's folder: none is
  // ever one of ours, whatever the lock file that notes it says.
  if (!name.starts_with(fixed) ||
      name.find_first_of(NativePathSyntax().separators) != std::string_view::npos) {
    return false;
  }
  return name.size() == fixed.size() || name[fixed.size()] == '.';
}

std::string TemporaryName(const std::string& target, int attempt) {
  std::string name = FixedTemporaryName(target);
  if (attempt == 0) return name;
  // Not guessable, so that no one can take them all beforehand.
  static std::mt19937_64 random(std::random_device{}());
  return name + "." + std::to_string(random() % 1'000'000'000'000ULL);
}

void RemoveLeftoverTemporary(const std::string& target, const LockFileState& state) {
  if (state.pending_temporary.empty()) return;
  if (IsTemporaryNameOf(state.pending_temporary, target)) {
    RemoveTemporaryName(JoinPath(DirectoryOf(target), state.pending_temporary));
  }
}

AtomicFile::AtomicFile(const std::string& target, const LockFile& held)
    : AtomicFile(FollowLinks(target), held) {}

AtomicFile::AtomicFile(ResolvedPath target, const LockFile& held)
    : AtomicFile(std::move(target), held, nullptr) {}

AtomicFile::AtomicFile(ResolvedPath target, const LockFile& held, const File& model)
    : AtomicFile(std::move(target), held, &model) {}

}  // namespace doortally
