// The account this process runs as, for the rules that judge files by their
// owner and group (the link rule, the access of a new file, the check's
// findings): its number, its groups, and the mask new files are made under.
#pragma once

#include <vector>

#include "files/file_info.h"

namespace doortally {

// The account whose rights the process acts with (root is 0).
AccountId EffectiveAccount();
// Its primary group first, then the others it is in.
std::vector<GroupId> EffectiveGroups();
// The permission bits a new file does not get (the umask); only read.
Permissions CreationMask();

}  // namespace doortally
