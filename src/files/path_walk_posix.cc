#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <utility>
#include <vector>

#include "files/account_names.h"
#include "files/file_info_posix.h"
#include "files/file_posix.h"
#include "files/path_walk.h"
#include "files/process_account.h"
#include "files/run_error.h"
#include "files/system_call.h"
#include "files/system_error.h"

#if defined(__linux__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif

namespace doortally {
namespace {

// A folder is held only to take steps from it, which needs no right to list it.
#if defined(O_PATH)
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
#endif

// As many links as the kernel follows in one path before it says ELOOP.
constexpr int kMostLinks = 40;

// The folder `name` in the folder open as `dir`, never through a link.
int OpenFolderAt(int dir, const char* name) {
  return SystemCall([&] { return openat(dir, name, kFolderFlags); });
}

// The folder at `path` in one call when no link is on the way, for the
// usual path of a board: the kernel then refuses any link, which the walk
// step by step takes instead. -1 when it refuses, or cannot.
int OpenFolderWithNoLink(const std::string& path) {
#if defined(SYS_openat2) && defined(RESOLVE_NO_SYMLINKS)
  struct open_how how {};
  how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(RetryInterrupted(
      [&] { return syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how); }));
#else
  (void)path;
  return -1;
#endif
}

WalkedFolder OpenRoot() {
  const int fd = OpenFolderAt(AT_FDCWD, "/");
  if (fd < 0) RaiseSystemError(FileOp::kLookUp, "/");
  return WalkedFolder(fd, "/");
}

// The steps still to take, the next one last.
using Steps = std::vector<std::string>;

void PushSteps(std::string_view path, Steps& steps) {
  std::size_t end = path.size();
  while (end > 0) {
    const std::size_t slash = path.rfind('/', end - 1);
    const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view step = path.substr(begin, end - begin);
    if (!step.empty() && step != ".") steps.emplace_back(step);
    if (slash == std::string_view::npos) break;
    end = slash;
  }
}

// The path of a folder's parent. The folder's path holds no link, so taking
// its last step off names the parent the kernel would take.
std::string ParentPath(const std::string& path) {
  if (path == "/") return path;
  if (path == ".") return "..";
  if (BaseNameOf(path) == "..") return path + "/..";
  return DirectoryOf(path);
}

struct Walk {
  WalkedFolder folder;
  Steps steps;
  bool to_folder = false;  // the last step too is a folder to hold
  int links = 0;

  // The link `name` in the current folder, judged by the rule: its target's
  // steps come next.
  void FollowLink(const std::string& name, const FileInfo& link) {
    const std::string path = JoinPath(folder.path(), name);
    if (++links > kMostLinks) {
      // A loop, as ELOOP would report.
      RaiseRefusal(kPathNotFound, FileOp::kFollowLink, path,
                   "more than " + std::to_string(kMostLinks) + " links on the way: a loop");
    }
    if (!LinkRuleAllows(EffectiveAccount(), link, folder.Info())) {
      RaiseRefusal(kAccessDenied, FileOp::kFollowLink, path, RefusedLinkReason(link),
                   "the link must belong to this account or to the folder's owner, or the "
                   "folder be writable by its owner alone");
    }
    char target[PATH_MAX];
    const ssize_t size = readlinkat(folder.fd(), name.c_str(), target, sizeof target);
    if (size < 0) RaiseSystemError(FileOp::kFollowLink, path);
    if (size == 0 || static_cast<std::size_t>(size) == sizeof target) {
      RaiseRefusal(kPathNotFound, FileOp::kFollowLink, path, "its target is empty or too long");
    }
    const std::string_view text(target, static_cast<std::size_t>(size));
    PushSteps(text, steps);
    if (text.front() == '/') folder = OpenRoot();
  }

  // Why the link rule refuses `link` in the current folder.
  std::string RefusedLinkReason(const FileInfo& link) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(folder.Info().permissions));
    return "the link is " + AccountText(link.owner) + "'s, in a folder that others may write (" +
           "mode " + mode + ") and that " + AccountText(folder.Info().owner) +
           " owns; such a link is followed only when it is this account's or the folder "
           "owner's";
  }

  // A step that failed for a reason other than its absence (a folder that
  // may not be searched) ends the run: it is no proof that nothing is there.
  void RaiseUnlessAbsent(const std::string& step) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    RaiseSystemError(FileOp::kLookUp, JoinPath(folder.path(), step));
  }

  // The walk can go no further at `step`: the steps left stay as they are.
  WalkEnd Stop(std::string step) {
    while (!steps.empty()) {
      step += '/';
      step += steps.back();
      steps.pop_back();
    }
    return WalkEnd{std::move(folder), std::move(step), std::nullopt};
  }

  WalkEnd Run() {
    while (!steps.empty()) {
      std::string step = std::move(steps.back());
      steps.pop_back();
      struct stat info;
      if (step == "..") {
        const int fd = OpenFolderAt(folder.fd(), "..");
        if (fd < 0) {
          RaiseUnlessAbsent(step);
          return Stop(std::move(step));
        }
        folder = WalkedFolder(fd, ParentPath(folder.path()));
      } else if (steps.empty() && !to_folder) {
        if (fstatat(folder.fd(), step.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
          RaiseUnlessAbsent(step);
          return WalkEnd{std::move(folder), std::move(step), std::nullopt};
        }
        if (!S_ISLNK(info.st_mode)) {
          return WalkEnd{std::move(folder), std::move(step), FileInfoOf(info)};
        }
        FollowLink(step, FileInfoOf(info));
      } else if (const int fd = OpenFolderAt(folder.fd(), step.c_str()); fd >= 0) {
        folder = WalkedFolder(fd, JoinPath(folder.path(), step));
      } else if ((errno == ENOTDIR || errno == ELOOP) &&
                 fstatat(folder.fd(), step.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                 S_ISLNK(info.st_mode)) {
        FollowLink(step, FileInfoOf(info));
      } else {
        RaiseUnlessAbsent(step);
        return Stop(std::move(step));
      }
    }
    return WalkEnd{std::move(folder), std::string(), std::nullopt};  // at a folder itself
  }
};

}  // namespace

WalkedFolder::WalkedFolder() : fd_(AT_FDCWD) {}

WalkedFolder::~WalkedFolder() {
  if (owned_) close(fd_);
}

WalkedFolder::WalkedFolder(WalkedFolder&& other) noexcept
    : fd_(std::exchange(other.fd_, AT_FDCWD)),
      path_(std::move(other.path_)),
      owned_(std::exchange(other.owned_, false)),
      info_(other.info_) {}

WalkedFolder& WalkedFolder::operator=(WalkedFolder&& other) noexcept {
  if (this != &other) {
    if (owned_) close(fd_);
    fd_ = std::exchange(other.fd_, AT_FDCWD);
    path_ = std::move(other.path_);
    owned_ = std::exchange(other.owned_, false);
    info_ = other.info_;
  }
  return *this;
}

WalkedFolder WalkedFolder::View() const {
  WalkedFolder view;
  view.fd_ = fd_;
  view.path_ = path_;
  view.info_ = info_;
  return view;
}

const FileInfo& WalkedFolder::Info() const {
  if (!info_) {
    struct stat info;
    const int result = fd_ == AT_FDCWD ? stat(".", &info) : fstat(fd_, &info);
    if (result != 0) RaiseSystemError(FileOp::kLookUp, path_);
    info_ = FileInfoOf(info);
  }
  return *info_;
}

WalkEnd WalkFrom(WalkedFolder start, std::string_view path) {
  Walk walk{std::move(start), {}};
  PushSteps(path, walk.steps);
  if (!path.empty() && path.front() == '/') walk.folder = OpenRoot();
  WalkEnd end = walk.Run();
  if (end.name.empty()) end.info = end.folder.Info();
  return end;
}

WalkEnd WalkPath(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos && slash + 1 < path.size()) {
    const std::string_view last = path.substr(slash + 1);
    const std::string folder(slash == 0 ? "/" : path.substr(0, slash));
    if (last != "..") {
      if (const int fd = OpenFolderWithNoLink(folder); fd >= 0) {
        return WalkFrom(WalkedFolder(fd, folder), last);
      }
    }
  }
  return WalkFrom(WalkedFolder(), path);
}

std::optional<WalkedFolder> WalkToFolder(std::string_view path) {
  if (path.find('/') != std::string_view::npos) {
    const std::string folder(path);
    if (const int fd = OpenFolderWithNoLink(folder); fd >= 0) return WalkedFolder(fd, folder);
  }
  Walk walk{WalkedFolder(), {}, true};
  PushSteps(path, walk.steps);
  if (!path.empty() && path.front() == '/') walk.folder = OpenRoot();
  WalkEnd end = walk.Run();
  if (!end.name.empty()) return std::nullopt;
  return std::move(end.folder);
}

std::optional<File> OpenPlainFileIn(const WalkedFolder& folder, std::string_view name,
                                    Access access) {
  // Without blocking: reads and writes of a plain file never block, and a
  // FIFO or a device put in its place cannot hold the open. Never through a
  // link: the usual case, a plain file under that very name, costs the open
  // alone, and a link found there is walked by the rule first.
  constexpr int kNoLinkNoWait = O_NOFOLLOW | O_NONBLOCK;
  const std::string path = JoinPath(folder.path(), name);
  std::optional<File> file;
  if (name.find('/') == std::string_view::npos) {
    file = OpenIfExistsAt(folder.fd(), std::string(name), access, kNoLinkNoWait, path);
  }
  if (!file) {
    const WalkEnd end = WalkFrom(folder.View(), name);
    if (!end.info || !end.info->IsPlainFile()) return std::nullopt;
    file = OpenIfExistsAt(end.folder.fd(), end.name, access, kNoLinkNoWait, path);
  }
  if (file && !file->Stat().IsPlainFile()) file.reset();
  return file;
}

std::optional<File> OpenPlainFile(std::string_view path, Access access) {
  if (path.empty() || path.back() == '/') return std::nullopt;
  const WalkEnd end = WalkPath(path);
  if (end.name.empty() || !end.info || !end.info->IsPlainFile()) return std::nullopt;
  return OpenPlainFileIn(end.folder, end.name, access);
}

}  // namespace doortally
