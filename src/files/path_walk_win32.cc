// The path walk on Windows. A folder is held by its path: the steps are
// taken by name, each one looked at before the next, so every reparse point
// on the way (a symbolic link, a junction, a mount point) is seen. Windows
// keeps no owner and mode that the link rule could judge without reading
// ACLs, so a reparse point on the way is refused (error 5) wherever it is,
// which is the POSIX rule's answer in a shared folder; a board on Windows
// names its folders by their own paths. "..": the step is taken off the
// path, as no link was followed to come here.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "files/file_win32.h"
#include "files/path_syntax.h"
#include "files/path_walk.h"
#include "files/run_error.h"
#include "files/system_error.h"

namespace doortally {
namespace {

using Steps = std::vector<std::string>;  // the next one last

void PushSteps(std::string_view path, Steps& steps) {
  const PathSyntax& syntax = NativePathSyntax();
  std::size_t end = path.size();
  const std::size_t root = RootLength(path, syntax);
  while (end > root) {
    std::size_t begin = end;
    while (begin > root && !IsSeparator(path[begin - 1], syntax)) --begin;
    const std::string_view step = path.substr(begin, end - begin);
    if (!step.empty() && step != ".") steps.emplace_back(step);
    end = begin == root ? root : begin - 1;
  }
}

[[noreturn]] void RefuseReparsePoint(const std::string& path) {
  RaiseRefusal(kAccessDenied, FileOp::kFollowLink, path,
               "a symbolic link or junction on the way, which this build does not follow",
               "name the folder or file by its own path, with no link or junction in it");
}

struct Walk {
  WalkedFolder folder;
  Steps steps;
  bool to_folder = false;

  WalkEnd Stop(std::string step) {
    while (!steps.empty()) {
      step += '\\';
      step += steps.back();
      steps.pop_back();
    }
    return WalkEnd{std::move(folder), std::move(step), std::nullopt};
  }

  WalkEnd Run() {
    while (!steps.empty()) {
      std::string step = std::move(steps.back());
      steps.pop_back();
      if (step == "..") {
        folder = WalkedFolder(-1, ParentOf(folder.path()));
        continue;
      }
      const std::string path = JoinPath(folder.path(), step);
      const std::optional<FileInfo> info = StatNameOrNothing(path);
      if (info && info->IsLink()) RefuseReparsePoint(path);
      if (steps.empty() && !to_folder) return WalkEnd{std::move(folder), std::move(step), info};
      if (!info || !info->IsFolder()) return Stop(std::move(step));
      folder = WalkedFolder(-1, path);
    }
    return WalkEnd{std::move(folder), std::string(), std::nullopt};  // at a folder itself
  }

  // The folder above `path`, which holds no link: its last step taken off.
  static std::string ParentOf(const std::string& path) {
    const PathSyntax& syntax = NativePathSyntax();
    if (path == "." || BaseNameOf(path) == "..") return JoinPath(path, "..");
    if (RootLength(path, syntax) == path.size()) return path;  // a root's parent is itself
    return DirectoryOf(path);
  }
};

// The walk of `path`, from its root when it has one.
Walk StartWalk(std::string_view path, bool to_folder) {
  const std::size_t root = RootLength(path, NativePathSyntax());
  Walk walk{root > 0 ? WalkedFolder(-1, std::string(path.substr(0, root))) : WalkedFolder(),
            {},
            to_folder};
  PushSteps(path, walk.steps);
  return walk;
}

}  // namespace

WalkedFolder::WalkedFolder() : fd_(-1) {}

WalkedFolder::~WalkedFolder() = default;

WalkedFolder::WalkedFolder(WalkedFolder&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), owned_(false), info_(other.info_) {}

WalkedFolder& WalkedFolder::operator=(WalkedFolder&& other) noexcept {
  if (this != &other) {
    path_ = std::move(other.path_);
    info_ = other.info_;
  }
  return *this;
}

WalkedFolder WalkedFolder::View() const {
  WalkedFolder view;
  view.path_ = path_;
  view.info_ = info_;
  return view;
}

const FileInfo& WalkedFolder::Info() const {
  if (!info_) {
    info_ = StatNameOrNothing(path_);
    if (!info_) RaiseNotFound(FileOp::kLookUp, path_);
  }
  return *info_;
}

WalkEnd WalkFrom(WalkedFolder start, std::string_view path) {
  Walk walk = StartWalk(path, false);
  if (RootLength(path, NativePathSyntax()) == 0) walk.folder = std::move(start);
  WalkEnd end = walk.Run();
  if (end.name.empty()) end.info = end.folder.Info();
  return end;
}

WalkEnd WalkPath(std::string_view path) { return WalkFrom(WalkedFolder(), path); }

std::optional<WalkedFolder> WalkToFolder(std::string_view path) {
  WalkEnd end = StartWalk(path, true).Run();
  if (!end.name.empty()) return std::nullopt;
  if (!StatNameOrNothing(end.folder.path())) return std::nullopt;
  return std::move(end.folder);
}

std::optional<File> OpenPlainFileIn(const WalkedFolder& folder, std::string_view name,
                                    Access access) {
  const WalkEnd end = WalkFrom(folder.View(), name);
  if (end.name.empty() || !end.info || !end.info->IsPlainFile()) return std::nullopt;
  // Opened as a reparse point, were one swapped in since the look: then it
  // is no plain file and counts as none.
  const CreateMode mode = CreateModeFor(access);
  const std::string path = JoinPath(folder.path(), name);
  const HANDLE handle =
      OpenHandle(end.path(), mode.rights, mode.disposition, FILE_FLAG_OPEN_REPARSE_POINT);
  if (handle == INVALID_HANDLE_VALUE) {
    if (LastErrorIsAbsence()) return std::nullopt;
    RaiseSystemError(OpenOpFor(access), path);
  }
  std::optional<File> file = AdoptHandle(handle, path);
  if (!file->Stat().IsPlainFile()) file.reset();
  return file;
}

std::optional<File> OpenPlainFile(std::string_view path, Access access) {
  if (path.empty() || IsSeparator(path.back(), NativePathSyntax())) return std::nullopt;
  const WalkEnd end = WalkPath(path);
  if (end.name.empty() || !end.info || !end.info->IsPlainFile()) return std::nullopt;
  return OpenPlainFileIn(end.folder, end.name, access);
}

}  // namespace doortally
