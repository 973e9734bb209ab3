#include "files/trusted_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/account_names.h"
#include "files/file.h"
#include "files/path_walk.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// Why the file may not be obeyed, or nothing when it may.
std::optional<std::string> Distrust(const struct stat& file, const struct stat& folder) {
  const uid_t account = geteuid();
  if (file.st_uid != 0 && file.st_uid != account && file.st_uid != folder.st_uid) {
    return "it belongs to " + AccountText(file.st_uid) +
           ", who is neither root, this account nor the folder's owner";
  }
  if ((file.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "accounts besides its owner may change it";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadTrustedFile(std::string_view name) {
  const std::string path(name);
  std::optional<File> file = OpenPlainFile(path, O_RDONLY);
  if (!file) return std::nullopt;
  const struct stat info = file->Stat();
  const std::optional<struct stat> folder = StatPath(DirectoryOf(path));
  if (!folder) RaiseSystemError(FileOp::kLookUp, DirectoryOf(path));
  if (const std::optional<std::string> reason = Distrust(info, *folder)) {
    RaiseRefusal(kAccessDenied, FileOp::kOpen, path, *reason,
                 "make it belong to the sysop or root and writable by its owner alone (chmod "
                 "go-w), or remove it");
  }
  if (static_cast<std::uint64_t>(info.st_size) > kTrustedFileLimit) {
    RaiseRefusal(kAccessDenied, FileOp::kRead, path, "it is larger than a settings file can be",
                 "keep it under 64 KiB");
  }
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  text.resize(file->ReadAt(0, text.data(), text.size()));
  file->Close();
  return text;
}

}  // namespace doortally
