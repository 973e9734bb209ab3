/*
 * Parses the colon-separated account and group tables into two maps keyed by id, and builds the
 * display text for an id from them. AccountText and GroupText both go through Accounts, whose
 * first call runs ReadAccounts. Later calls get the same book, so a change to either table during
 * the run is not seen.
 */
#include "files/account_names.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "files/file.h"
#include "files/line_reader.h"
#include "files/run_error.h"

namespace doortally {
namespace {

constexpr const char* kUserFile = "/etc/passwd";
constexpr const char* kGroupFile = "/etc/group";

// Empty fields are kept, so "a::b" gives "a", "" and "b", and an empty line gives one empty field.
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
  // Lines read before an error stay in the result, so a file that fails midway still gives its
  // first entries.
  try {
    std::optional<File> file = File::OpenIfExists(path, Access::kRead);
    if (!file) return lines;
    LineReader reader(std::move(*file));
    while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  } catch (const RunError&) {
    // Unreadable: its ids go by their numbers.
  }
  return lines;
}

// The whole text must be decimal digits: "12x", a sign, a space, an empty field or a number too
// large gives nothing.
std::optional<unsigned long> Number(std::string_view text) {
  unsigned long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

AccountBook ReadAccounts() {
  AccountBook book;
  for (const std::string& line : LinesOf(kUserFile)) {
    const std::vector<std::string> f = Fields(line, ':');
    if (f.size() < 4) continue;
    const std::optional<unsigned long> uid = Number(f[2]);
    const std::optional<unsigned long> gid = Number(f[3]);
    if (uid && gid) {
      // The first line with a given uid wins; try_emplace ignores later duplicates.
      book.users.try_emplace(static_cast<AccountId>(*uid),
                             UserEntry{f[0], static_cast<GroupId>(*gid)});
    }
  }
  for (const std::string& line : LinesOf(kGroupFile)) {
    const std::vector<std::string> f = Fields(line, ':');
    if (f.size() < 4) continue;
    const std::optional<unsigned long> gid = Number(f[2]);
    if (!gid) continue;
    std::vector<std::string> members;
    // Fields would turn an empty list into one member with an empty name.
    if (!f[3].empty()) members = Fields(f[3], ',');
    book.groups.try_emplace(static_cast<GroupId>(*gid), GroupEntry{f[0], std::move(members)});
  }
  return book;
}

template <typename Entries>
std::string IdText(const Entries& entries, std::string_view kind, unsigned long id) {
  const std::string number = std::string(kind) + " " + std::to_string(id);
  const auto entry = entries.find(id);
  return entry == entries.end() ? number : entry->second.name + " (" + number + ")";
}

}  // namespace

const AccountBook& Accounts() {
  static const AccountBook book = ReadAccounts();
  return book;
}

std::string AccountText(AccountId uid) { return IdText(Accounts().users, "uid", uid); }

std::string GroupText(GroupId gid) { return IdText(Accounts().groups, "gid", gid); }

}  // namespace doortally
