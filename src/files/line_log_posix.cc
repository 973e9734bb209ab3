#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "files/file.h"
#include "files/file_posix.h"
#include "files/line_append.h"
#include "files/line_log.h"
#include "files/path_walk.h"
#include "files/process_account.h"
#include "files/run_error.h"
#include "files/system_call.h"
#include "files/system_error.h"

namespace doortally {
namespace {

// Read too: the last byte tells whether the file ends in a line end.
constexpr int kLogFlags = O_APPEND | O_NOFOLLOW | O_NONBLOCK;

// Root making the file makes it the board's, not root's, so that the nodes
// may append to it too.
void GiveToFolderOwner(const File& file, const WalkedFolder& folder) {
  if (EffectiveAccount() != 0) return;
  const FileInfo& owner = folder.Info();
  if (SystemCall([&] { return fchown(DescriptorOf(file), owner.owner, owner.group); }) != 0) {
    RaiseSystemError(FileOp::kSetAccess, file.path());
  }
}

// The file at `path` open to append, made when there is none. Never through
// a link: the walk has followed every link by the rule, and one put there
// meanwhile fails the open.
File OpenToAppend(const std::string& path) {
  const WalkEnd end = WalkPath(path);
  if (end.name.empty()) {
    RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path, "a folder, not a plain file",
                 "name a file in the folder");
  }
  if (!end.info) {
    const int fd = SystemCall([&] {
      return openat(end.folder.fd(), end.name.c_str(),
                    OpenFlagsFor(Access::kReadWrite) | kLogFlags | O_CREAT | O_EXCL | O_CLOEXEC,
                    0666);
    });
    if (fd >= 0) {
      File made = AdoptDescriptor(fd, path);
      GiveToFolderOwner(made, end.folder);
      return made;
    }
    // Named as the walk reached it, so that a missing folder is error 3.
    if (errno != EEXIST) RaiseSystemError(FileOp::kCreate, end.path());
  }
  std::optional<File> file =
      OpenIfExistsAt(end.folder.fd(), end.name, Access::kReadWrite, kLogFlags, path);
  if (!file || !file->Stat().IsPlainFile()) {
    RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path, "not a plain file",
                 "only a plain file is appended to: name another");
  }
  return std::move(*file);
}

// Cuts the file back to `length`, where it ended before a failed write.
// Quietly: the write's own error is the one the run reports.
void CutBack(const File& file, std::uint64_t length) {
  SystemCall([&] { return ftruncate(DescriptorOf(file), static_cast<off_t>(length)); },
             OnBreak::kFinish);
}

}  // namespace

void AppendLine(const std::string& path, std::string_view line) {
  File file = OpenToAppend(path);
  const FileInfo info = file.Stat();
  const std::string bytes = BytesToAppend(path, file, info, line);
  const ssize_t put = SystemCall(
      [&] { return write(DescriptorOf(file), bytes.data(), bytes.size()); }, OnBreak::kFinish);
  if (put != static_cast<ssize_t>(bytes.size())) {
    const int error = errno;
    CutBack(file, info.size);
    if (put < 0) {
      errno = error;
      RaiseSystemError(FileOp::kWrite, path);
    }
    RaiseRefusal(kDiskFull, FileOp::kWrite, path,
                 "the write stopped after " + std::to_string(put) + " of " +
                     std::to_string(bytes.size()) +
                     " bytes: its file system is full, or the file at the size limit",
                 "free space on its file system; the line was taken back");
  }
  file.Close();
}

}  // namespace doortally
