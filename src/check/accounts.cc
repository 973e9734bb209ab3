#include "check/accounts.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>

#include "files/file.h"
#include "files/line_reader.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// The system's account files, read straight: the static binary can load
// none of the C library's name services.
constexpr const char* kUserFile = "/etc/passwd";
constexpr const char* kGroupFile = "/etc/group";

struct UserEntry {
  std::string name;
  gid_t gid;
};
struct GroupEntry {
  std::string name;
  std::vector<std::string> members;
};

std::vector<std::string> Fields(std::string_view line, char separator) {
  std::vector<std::string> fields;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = line.find(separator, begin);
    fields.emplace_back(line.substr(begin, end == std::string_view::npos ? end : end - begin));
    if (end == std::string_view::npos) return fields;
    begin = end + 1;
  }
}

// The lines of an account file; none when it cannot be read.
std::vector<std::string> LinesOf(const char* path) {
  std::vector<std::string> lines;
  try {
    std::optional<File> file = File::OpenIfExists(path, O_RDONLY);
    if (!file) return lines;
    LineReader reader(std::move(*file));
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  } catch (const RunError&) {
    // Unreadable: accounts go by their numbers.
  }
  return lines;
}

std::optional<unsigned long> Number(const std::string& text) {
  char* end = nullptr;
  const unsigned long number = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0') return std::nullopt;
  return number;
}

struct AccountBook {
  std::map<uid_t, UserEntry> users;
  std::map<gid_t, GroupEntry> groups;

  AccountBook() {
    for (const std::string& line : LinesOf(kUserFile)) {
      const std::vector<std::string> f = Fields(line, ':');
      if (f.size() < 4) continue;
      const std::optional<unsigned long> uid = Number(f[2]);
      const std::optional<unsigned long> gid = Number(f[3]);
      if (uid && gid)
        users.try_emplace(static_cast<uid_t>(*uid), UserEntry{f[0], static_cast<gid_t>(*gid)});
    }
    for (const std::string& line : LinesOf(kGroupFile)) {
      const std::vector<std::string> f = Fields(line, ':');
      if (f.size() < 4) continue;
      const std::optional<unsigned long> gid = Number(f[2]);
      if (!gid) continue;
      std::vector<std::string> members;
      if (!f[3].empty()) members = Fields(f[3], ',');
      groups.try_emplace(static_cast<gid_t>(*gid), GroupEntry{f[0], std::move(members)});
    }
  }
};

const AccountBook& Book() {
  static const AccountBook book;
  return book;
}

}  // namespace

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
  const auto user = Book().users.find(uid);
  if (user == Book().users.end()) return account;
  account.groups.push_back(user->second.gid);
  for (const auto& [gid, group] : Book().groups) {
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
  const auto user = Book().users.find(uid);
  return user == Book().users.end() ? std::to_string(uid) : user->second.name;
}

std::string GroupName(gid_t gid) {
  const auto group = Book().groups.find(gid);
  return group == Book().groups.end() ? std::to_string(gid) : group->second.name;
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
