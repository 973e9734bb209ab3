/*
 * Opens a settings file, checks its owner, mode and size, and only then reads it into a string.
 * The facts are asked of the file already open, not of its name again, so they describe what is
 * read. A missing file gives nothing, while a failed check raises a refusal.
 */
#include "files/trusted_file.h"

#include "files/account_names.h"
#include "files/file.h"
#include "files/file_info.h"
#include "files/path_walk.h"
#include "files/process_account.h"
#include "files/run_error.h"
#include "files/system_error.h"

namespace doortally {
namespace {

// Why the file may not be obeyed, or nothing when it may.
std::optional<std::string> Distrust(const FileInfo& file, const FileInfo& folder) {
  const AccountId account = EffectiveAccount();
  // All three must differ to refuse: a file of uid 1000 passes for a run as 1000, or as root in a
  // folder of 1000.
  if (file.owner != 0 && file.owner != account && file.owner != folder.owner) {
    return "it belongs to " + AccountText(file.owner) +
           ", who is neither root, this account nor the folder's owner";
  }
  if ((file.permissions & (kGroupWrite | kOthersWrite)) != 0) {
    return "accounts besides its owner may change it";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadTrustedFile(std::string_view name) {
  const std::string path(name);
  std::optional<File> file = OpenPlainFile(path, Access::kRead);
  if (!file) return std::nullopt;
  const FileInfo info = file->Stat();
  const std::optional<FileInfo> folder = StatPath(DirectoryOf(path));
  if (!folder) RaiseSystemError(FileOp::kLookUp, DirectoryOf(path));
  if (const std::optional<std::string> reason = Distrust(info, *folder)) {
    RaiseRefusal(kAccessDenied, FileOp::kOpen, path, *reason,
                 "make it belong to the sysop or root and writable by its owner alone (chmod "
                 "go-w), or remove it");
  }
  // Exactly 65536 bytes still passes.
  if (info.size > kTrustedFileLimit) {
    RaiseRefusal(kAccessDenied, FileOp::kRead, path, "it is larger than a settings file can be",
                 "keep it under 64 KiB");
  }
  std::string text(static_cast<std::size_t>(info.size), '\0');
  // A file that shrank since Stat gives a shorter text, without trailing zero bytes.
  text.resize(file->ReadAt(0, text.data(), text.size()));
  file->Close();
  return text;
}

}  // namespace doortally
