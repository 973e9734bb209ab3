#include "files/path_syntax.h"

#include <string>

namespace doortally {

bool IsSeparator(char c, const PathSyntax& syntax) {
  return syntax.separators.find(c) != std::string_view::npos;
}

std::size_t RootLength(std::string_view path, const PathSyntax& syntax) {
  if (syntax.drives) {
    const bool drive = path.size() >= 2 && path[1] == ':' &&
                       ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (drive) return path.size() > 2 && IsSeparator(path[2], syntax) ? 3 : 2;
    if (path.size() >= 2 && IsSeparator(path[0], syntax) && IsSeparator(path[1], syntax)) {
      // \\host\share\: two steps past the leading pair, with the separator after them.
      std::size_t at = 2;
      for (int step = 0; step < 2 && at < path.size(); ++step) {
        while (at < path.size() && !IsSeparator(path[at], syntax)) ++at;
        if (at < path.size()) ++at;
      }
      return at;
    }
  }
  return !path.empty() && IsSeparator(path[0], syntax) ? 1 : 0;
}

bool IsAbsolutePath(std::string_view path, const PathSyntax& syntax) {
  const std::size_t root = RootLength(path, syntax);
  // "C:" alone is the current folder of drive C, which depends on the run.
  return root > 0 && IsSeparator(path[root - 1], syntax);
}

namespace {

// Where the last step starts: past the root and the last separator.
std::size_t LastStepStart(std::string_view path, const PathSyntax& syntax) {
  const std::size_t root = RootLength(path, syntax);
  const std::size_t separator = path.find_last_of(syntax.separators);
  if (separator == std::string_view::npos || separator < root) return root;
  return separator + 1;
}

}  // namespace

std::string_view DirectoryPart(std::string_view path, const PathSyntax& syntax) {
  const std::size_t root = RootLength(path, syntax);
  const std::size_t start = LastStepStart(path, syntax);
  if (start == root) return root == 0 ? std::string_view(".") : path.substr(0, root);
  // The separator before the last step goes, unless it is the root's own.
  return path.substr(0, start - 1 < root ? root : start - 1);
}

std::string_view BasePart(std::string_view path, const PathSyntax& syntax) {
  return path.substr(LastStepStart(path, syntax));
}

void AppendStep(std::string& dir, std::string_view name, const PathSyntax& syntax) {
  const bool at_root = RootLength(dir, syntax) == dir.size();  // "/", "C:", "C:\"
  if (!at_root && !IsSeparator(dir.back(), syntax)) dir += syntax.separators.front();
  dir += name;
}

}  // namespace doortally
