// The account on Windows. Files there carry no owner number that the file
// layer reads (their owners are in ACLs, which it does not judge), so every
// file is taken as this account's own: FileInfoOfHandle gives them all
// owner 0, and this is account 0 too. What POSIX code does for root with
// that number (give a file its folder's owner) has no Windows body, and
// there is no umask.
#include "files/process_account.h"

namespace doortally {

AccountId EffectiveAccount() { return 0; }

std::vector<GroupId> EffectiveGroups() { return {0}; }

Permissions CreationMask() { return 0; }

}  // namespace doortally
