#include "files/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "files/fault_seam.h"
#include "files/run_error.h"

namespace doortally {
namespace {

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links, a dangling one included, to the file they name.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> target(PATH_MAX);
    const ssize_t size = readlink(path.c_str(), target.data(), target.size() - 1);
    if (size < 0) RaiseSystemError(IoOp::kOther, path);
    std::string next(target.data(), static_cast<std::size_t>(size));
    path = (next.front() == '/') ? next : JoinPath(DirectoryOf(path), next);
  }
  Raise(kPathNotFound);  // a loop of links, as ELOOP would report
}

mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

AtomicFile::AtomicFile(const std::string& target) : target_(FollowLinks(target)) {
  struct stat info;
  if (stat(target_.c_str(), &info) == 0) {
    if (access(target_.c_str(), W_OK) != 0) RaiseSystemError(IoOp::kOther, target_);
    mode_ = info.st_mode & 07777;
  } else {
    mode_ = NewFileMode();
  }
  // Hidden, beside the target, so the rename never crosses a file system.
  std::string temp_name = ".";
  temp_name.append(BaseNameOf(target_)).append(".XXXXXX");
  const std::string name_pattern = JoinPath(DirectoryOf(target_), temp_name);
  std::string pattern;
  int fd;
  do {
    pattern = name_pattern;  // a failed try may leave its guess in the X's
    fd = FaultDue() ? -1 : mkostemp(pattern.data(), O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RaiseSystemError(IoOp::kOther, target_);
  temp_path_ = pattern;
  temp_ = File(fd, temp_path_);
}

AtomicFile::~AtomicFile() {
  if (!committed_) unlink(temp_path_.c_str());
}

void AtomicFile::Finish() {
  temp_.Sync();
  if (FaultDue() || fchmod(temp_.fd(), mode_) != 0) RaiseSystemError(IoOp::kOther, temp_path_);
  temp_.Close();
}

void AtomicFile::Commit() {
  Finish();
  if (FaultDue() || rename(temp_path_.c_str(), target_.c_str()) != 0) RaiseSystemError(IoOp::kOther, target_);
  committed_ = true;
}

bool AtomicFile::CommitIfAbsent() {
  Finish();
  // link() refuses to replace, so a file that appeared meanwhile stays.
  if (FaultDue() || link(temp_path_.c_str(), target_.c_str()) != 0) {
    if (errno == EEXIST) return false;
    RaiseSystemError(IoOp::kOther, target_);
  }
  return true;  // the destructor removes the temporary name
}

}  // namespace doortally
