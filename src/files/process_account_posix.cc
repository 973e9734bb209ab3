#include <sys/stat.h>
#include <unistd.h>

#include "files/process_account.h"

namespace doortally {

AccountId EffectiveAccount() { return geteuid(); }

std::vector<GroupId> EffectiveGroups() {
  std::vector<GroupId> groups{getegid()};
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> more(static_cast<std::size_t>(count));
    if (getgroups(count, more.data()) == count)
      groups.insert(groups.end(), more.begin(), more.end());
  }
  return groups;
}

Permissions CreationMask() {
  // Setting it back at once leaves it as it was.
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace doortally
