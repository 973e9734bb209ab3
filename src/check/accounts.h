// The accounts whose plays a check judges, and what the permission bits of
// a file let each of them do, by the kernel's rule of owner, group and
// others. An account is a real one (the one running the check, the door
// list's owner) or any account of a group that owns nothing itself: the
// node accounts of a board shared through its group.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/file_info.h"

namespace doortally {

struct Account {
  std::optional<AccountId> uid;  // nothing: an account of the group other than the owners
  std::vector<GroupId> groups;
  std::string label;  // "root", "node1", "the accounts of group bbs"
};

// The account running this process, with its groups.
Account RunningAccount();
// A user by number, with the groups the user database gives it.
Account UserAccount(AccountId uid);
// Any account of group `gid` that owns none of the files.
Account GroupAccount(GroupId gid);

std::string UserName(AccountId uid);
std::string GroupName(GroupId gid);
// "root:bbs 0664"
std::string OwnerAndMode(const FileInfo& info);

// What an account may want of a file or folder: bits as access(2) takes them.
inline constexpr int kWantRead = 4;
inline constexpr int kWantWrite = 2;
inline constexpr int kWantSearch = 1;

// True when the permission bits of `info` give `account` all of `want`.
// Root may read and write anything and search any folder.
bool MayAccess(const Account& account, const FileInfo& info, int want);

// "rw", "x": the letters of chmod for `want`.
std::string PermissionLetters(int want);

}  // namespace doortally
