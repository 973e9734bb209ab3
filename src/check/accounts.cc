#include "check/accounts.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "files/account_names.h"

namespace doortally {

Account RunningAccount() {
  Account account{geteuid(), {getegid()}, UserName(geteuid())};
  const int count = getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> more(static_cast<std::size_t>(count));
    if (getgroups(count, more.data()) == count) {
      account.groups.insert(account.groups.end(), more.begin(), more.end());
    }
  }
  return account;
}

Account UserAccount(uid_t uid) {
  Account account{uid, {}, UserName(uid)};
  const auto user = Accounts().users.find(uid);
  if (user == Accounts().users.end()) return account;
  account.groups.push_back(user->second.gid);
  for (const auto& [gid, group] : Accounts().groups) {
    if (std::find(group.members.begin(), group.members.end(), user->second.name) !=
        group.members.end()) {
      account.groups.push_back(gid);
    }
  }
  return account;
}

Account GroupAccount(gid_t gid) {
  return Account{std::nullopt, {gid}, "the accounts of group " + GroupName(gid)};
}

std::string UserName(uid_t uid) {
  const auto user = Accounts().users.find(uid);
  return user == Accounts().users.end() ? std::to_string(uid) : user->second.name;
}

std::string GroupName(gid_t gid) {
  const auto group = Accounts().groups.find(gid);
  return group == Accounts().groups.end() ? std::to_string(gid) : group->second.name;
}

std::string OwnerAndMode(const struct stat& info) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
  return UserName(info.st_uid) + ":" + GroupName(info.st_gid) + " " + mode;
}

bool MayAccess(const Account& account, const struct stat& info, int want) {
  if (account.uid == 0u) {
    // Root passes the read and write bits; searching needs a folder.
    return (want & kWantSearch) == 0 || S_ISDIR(info.st_mode) || (info.st_mode & 0111) != 0;
  }
  int granted;
  if (account.uid == info.st_uid) {
    granted = static_cast<int>(info.st_mode >> 6) & 7;
  } else if (std::find(account.groups.begin(), account.groups.end(), info.st_gid) !=
             account.groups.end()) {
    granted = static_cast<int>(info.st_mode >> 3) & 7;
  } else {
    granted = static_cast<int>(info.st_mode) & 7;
  }
  return (granted & want) == want;
}

std::string PermissionLetters(int want) {
  std::string letters;
  if (want & kWantRead) letters += 'r';
  if (want & kWantWrite) letters += 'w';
  if (want & kWantSearch) letters += 'x';
  return letters;
}

}  // namespace doortally
