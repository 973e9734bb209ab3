// The names of accounts and groups, for messages: read from /etc/passwd and
// /etc/group, as the static binary cannot count on the system's name service
// libraries. An id with no name there is shown by its number alone.
#pragma once

#include <sys/types.h>

#include <string>

namespace doortally {

// "name (uid N)", or "uid N" when the account has no name here.
std::string AccountText(uid_t uid);
// "name (gid N)", or "gid N".
std::string GroupText(gid_t gid);

}  // namespace doortally
