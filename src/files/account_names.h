// The system's accounts and groups as /etc/passwd and /etc/group hold them,
// read straight through the file layer: the static binary can load none of
// the C library's name services. They are read once, when first asked for;
// a file that cannot be read leaves its ids known by number alone.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "files/file_info.h"

namespace doortally {

struct UserEntry {
  std::string name;
  GroupId gid;  // the primary group
};

struct GroupEntry {
  std::string name;
  std::vector<std::string> members;  // the user names it lists
};

struct AccountBook {
  std::map<AccountId, UserEntry> users;
  std::map<GroupId, GroupEntry> groups;
};

const AccountBook& Accounts();

// "name (uid N)", or "uid N" when the account has no name here.
std::string AccountText(AccountId uid);
// "name (gid N)", or "gid N".
std::string GroupText(GroupId gid);

}  // namespace doortally
