// Paths walked one step at a time from folders held open, so that every
// symbolic link on the way is seen, and judged, before it is followed. A
// folder that another account may write (group or other write bits; with an
// ACL the group bits are its mask, which bounds every entry) is shared, and
// there a link is followed only when it belongs to this user or to the
// folder's owner: the kernel's rule for sticky folders open to all, kept here
// for every shared folder and every step, whatever the kernel is set to. Any
// other link there is error 5; a loop of links is error 3.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "files/file.h"
#include "files/file_info.h"
#include "files/run_error.h"

namespace doortally {

// The walk itself, for the file layer's own files; above the layer, file.h
// has what it offers (OpenPlainFile, the link rule).

// A folder a walk has reached, held open: the steps after it start from the
// folder itself, so a link swapped in on the way afterwards is never used.
class WalkedFolder {
 public:
  WalkedFolder();  // the current folder, with nothing to open
  WalkedFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)), owned_(true) {}
  ~WalkedFolder();
  WalkedFolder(WalkedFolder&& other) noexcept;
  WalkedFolder& operator=(WalkedFolder&& other) noexcept;
  WalkedFolder(const WalkedFolder&) = delete;
  WalkedFolder& operator=(const WalkedFolder&) = delete;

  // The same folder, not owned: valid while this one is.
  WalkedFolder View() const;
  int fd() const { return fd_; }  // AT_FDCWD for the current folder
  const std::string& path() const { return path_; }
  // What the folder is, asked once.
  const FileInfo& Info() const;

 private:
  int fd_;
  std::string path_ = ".";
  bool owned_ = false;
  mutable std::optional<FileInfo> info_;
};

// Where a walk ended: the folder holding its last step and that step, no link.
struct WalkEnd {
  WalkedFolder folder;
  // The last step; empty when the path ends at the folder itself ("/", ".",
  // "a/.."). When a folder on the way is missing, not a folder or not
  // searchable, the walk stops there and this holds the steps left, so what
  // is then done with the path fails as it always did.
  std::string name;
  std::optional<FileInfo> info;  // the step, a link as a link: nothing when it is not there

  std::string path() const;
};

// Walks `path` (from the current folder, or from / when absolute) with the
// rule above, following every link on the way and at its end.
WalkEnd WalkPath(std::string_view path);
// The same from a folder already reached.
WalkEnd WalkFrom(WalkedFolder start, std::string_view path);
// The folder that `path` names, held open; nothing when it names none.
std::optional<WalkedFolder> WalkToFolder(std::string_view path);
// Opens the plain file `name` in `folder`, walked as above and opened without
// following a link and without blocking; nothing when it is not there or is
// not a plain file (a folder, a FIFO, a device).
std::optional<File> OpenPlainFileIn(const WalkedFolder& folder, std::string_view name,
                                    Access access);

// Calls `visit` with the name of each entry of `folder`; the error of the
// listing when the folder cannot be listed.
std::optional<RunError> ListEntryNames(const WalkedFolder& folder,
                                       const std::function<void(const char*)>& visit);
// What the entry `name` of `folder` is, a link as a link; nothing when it
// went meanwhile.
std::optional<FileInfo> EntryInfo(const WalkedFolder& folder, const char* name);

}  // namespace doortally
