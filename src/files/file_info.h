// What the file layer tells of a file: its kind, its identity, its size and
// links, its owner and group, and its permission bits. It is the layer's own
// type, so nothing above the layer sees the system's stat or its macros; the
// platform's file fills it in.
#pragma once

#include <cstdint>

namespace doortally {

// An account and a group by number, as the file system records them.
using AccountId = std::uint32_t;
using GroupId = std::uint32_t;

// Permission bits in their customary octal places: read, write and execute
// for the owner (0700), the group (0070) and others (0007), and the
// set-user-ID, set-group-ID and sticky bits.
using Permissions = std::uint32_t;
inline constexpr Permissions kSetUserId = 04000;
inline constexpr Permissions kSetGroupId = 02000;
inline constexpr Permissions kSticky = 01000;
inline constexpr Permissions kGroupWrite = 0020;
inline constexpr Permissions kOthersRead = 0004;
inline constexpr Permissions kOthersWrite = 0002;
inline constexpr Permissions kAnyExecute = 0111;
inline constexpr Permissions kAllPermissions = 07777;

enum class FileKind { kPlain, kFolder, kLink, kOther };

// Which file it is: the same pair names the same file however it is reached.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileId&, const FileId&) = default;
};

struct FileInfo {
  FileKind kind = FileKind::kOther;
  FileId id;
  std::uint64_t size = 0;
  std::uint64_t links = 0;  // the names it has (hard links)
  AccountId owner = 0;
  GroupId group = 0;
  Permissions permissions = 0;

  bool IsPlainFile() const { return kind == FileKind::kPlain; }
  bool IsFolder() const { return kind == FileKind::kFolder; }
  bool IsLink() const { return kind == FileKind::kLink; }
};

inline bool SameFile(const FileInfo& a, const FileInfo& b) { return a.id == b.id; }

}  // namespace doortally
