/*
 * Builds accounts from this process, from the user database or from a group alone, and judges what
 * a file's mode lets them do. MayAccess works from the account and the FileInfo it is given and
 * asks the system nothing.
 */
#include "check/accounts.h"

#include <algorithm>
#include <cstdio>

#include "files/account_names.h"
#include "files/process_account.h"

namespace doortally {

Account RunningAccount() {
  return Account{EffectiveAccount(), EffectiveGroups(), UserName(EffectiveAccount())};
}

Account UserAccount(AccountId uid) {
  Account account{uid, {}, UserName(uid)};
  const auto user = Accounts().users.find(uid);
  // A number the database lacks keeps that number as its label and gets no groups.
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

Account GroupAccount(GroupId gid) {
  return Account{std::nullopt, {gid}, "the accounts of group " + GroupName(gid)};
}

std::string UserName(AccountId uid) {
  const auto user = Accounts().users.find(uid);
  return user == Accounts().users.end() ? std::to_string(uid) : user->second.name;
}

std::string GroupName(GroupId gid) {
  const auto group = Accounts().groups.find(gid);
  return group == Accounts().groups.end() ? std::to_string(gid) : group->second.name;
}

std::string OwnerAndMode(const FileInfo& info) {
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.permissions));
  return UserName(info.owner) + ":" + GroupName(info.group) + " " + mode;
}

bool MayAccess(const Account& account, const FileInfo& info, int want) {
  // A group account has no uid, which equals neither 0 nor an owner, so only the group or other
  // bits can apply to it.
  if (account.uid == 0u) {
    // Root passes the read and write bits; searching needs a folder.
    return (want & kWantSearch) == 0 || info.IsFolder() || (info.permissions & kAnyExecute) != 0;
  }
  // The first class that matches decides alone. With mode 0464 the owner gets 4 even when also in
  // the group that has 6, so wanting read and write (6) fails: 4 & 6 is 4.
  int granted;
  if (account.uid == info.owner) {
    granted = static_cast<int>(info.permissions >> 6) & 7;
  } else if (std::find(account.groups.begin(), account.groups.end(), info.group) !=
             account.groups.end()) {
    granted = static_cast<int>(info.permissions >> 3) & 7;
  } else {
    granted = static_cast<int>(info.permissions) & 7;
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
