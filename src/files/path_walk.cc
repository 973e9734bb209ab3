#include "files/path_walk.h"

#include <string>

namespace doortally {

std::string WalkEnd::path() const {
  return name.empty() ? folder.path() : JoinPath(folder.path(), name);
}

bool IsSharedFolder(const FileInfo& folder) {
  return (folder.permissions & (kGroupWrite | kOthersWrite)) != 0;
}

bool LinkRuleAllows(AccountId account, const FileInfo& link, const FileInfo& folder) {
  return link.owner == account || link.owner == folder.owner || !IsSharedFolder(folder);
}

}  // namespace doortally
