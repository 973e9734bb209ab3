#include "files/folder_claim.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "files/fault_seam.h"
#include "files/run_error.h"

namespace doortally {
namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder where the file that `path` names lives: a link to a list in
// another folder names that folder.
std::string HomeFolderOf(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr),
                                                         &std::free);
  return FolderOf(real ? std::string(real.get()) : path);
}

}  // namespace

std::optional<FolderClaim> FolderClaim::TryClaimFolderOf(const std::string& path) {
  File folder = File::Open(HomeFolderOf(path), O_RDONLY | O_DIRECTORY);
  int locked;
  do {
    locked = FaultDue() ? -1 : flock(folder.fd(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return FolderClaim(std::move(folder));
  if (errno == EWOULDBLOCK) return std::nullopt;
  RaiseSystemError(IoOp::kOther);
}

}  // namespace doortally
