#include "files/lock_file.h"

#include <cstring>

#include "files/lock_file_open.h"
#include "files/process_account.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// The state's place in the file: the words, then the pending name's length
// and bytes.
constexpr std::size_t kWordBytes = sizeof(LockFileState::words);
constexpr std::size_t kNameBytes = 255;
constexpr std::size_t kStateBytes = kWordBytes + 1 + kNameBytes;

Permissions WriteClassesAsReadWrite(Permissions mode) {
  Permissions access = 0;
  if (mode & 0200) access |= 0600;
  if (mode & 0020) access |= 0060;
  if (mode & 0002) access |= 0006;
  return access;
}

}  // namespace

LockFileAccess NewLockFileAccess(const std::optional<FileInfo>& guarded, const FileInfo& folder) {
  const bool root = EffectiveAccount() == 0;
  if (!guarded) {
    // The file's writers to be: whoever may make it in the folder, as the
    // umask leaves them.
    const Permissions mask = CreationMask();
    const Permissions mode = WriteClassesAsReadWrite(folder.permissions) & ~mask;
    return {mode | 0600, root ? folder.owner : EffectiveAccount(), folder.group};
  }
  Permissions mode = WriteClassesAsReadWrite(guarded->permissions);
  const AccountId owner = root ? guarded->owner : EffectiveAccount();
  // Made by a writer who does not own the file: that writer is its owner.
  if (owner != guarded->owner) mode |= 0600;
  return {mode, owner, guarded->group};
}

std::string LockFilePath(const std::string& path, std::string_view suffix) {
  std::string name = ".";
  name.append(BaseNameOf(path)).append(suffix);
  return JoinPath(DirectoryOf(path), name);
}

bool NamesALockFile(const std::string& path) {
  const std::string name = BaseNameOf(path);
  return name.starts_with('.') && (name.ends_with(kLockSuffix) || name.ends_with(kClaimSuffix));
}

LockFile LockFile::Beside(const ResolvedPath& guarded, std::string_view suffix) {
  const std::string path = LockFilePath(guarded.path, suffix);
  for (;;) {
    if (std::optional<File> file = OpenLockFile(path, Access::kReadWrite)) {
      LockFile lock(std::move(*file));
      if (!lock.info_.IsPlainFile()) {
        RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path, "not a plain file",
                     "remove what is there: a lock file is made anew");
      }
      return lock;
    }
    const std::string folder_path = DirectoryOf(path);
    const std::optional<FileInfo> folder = StatPath(folder_path);
    if (!folder) {
      RaiseRefusal(kPathNotFound, FileOp::kLookUp, folder_path, "no folder of that name",
                   "the folder " + folder_path + " must exist");
    }
    if (std::optional<File> file = CreateLockFile(path, NewLockFileAccess(guarded.info, *folder))) {
      return LockFile(std::move(*file));
    }
    // Another run made it meanwhile: opened as it is.
  }
}

namespace {

LockFileState ReadStateOf(const File& file) {
  unsigned char bytes[kStateBytes] = {};
  // A new one is short: zeros.
  file.ReadAt(0, bytes, sizeof bytes);
  LockFileState state;
  std::memcpy(state.words.data(), bytes, kWordBytes);
  const std::size_t length = bytes[kWordBytes];
  state.pending_temporary.assign(reinterpret_cast<const char*>(bytes + kWordBytes + 1), length);
  return state;
}

}  // namespace

LockFileState LockFile::ReadState() const { return ReadStateOf(file_); }

std::optional<LockFileLook> LookAtLockFile(const std::string& path) {
  // Read only, so that the look takes no lock and writes nothing; never
  // made when there is none.
  const std::optional<File> opened = OpenLockFile(path, Access::kRead);
  if (!opened) return std::nullopt;
  const File& file = *opened;
  const FileInfo info = file.Stat();
  if (!info.IsPlainFile()) {
    RaiseRefusal(kAccessDenied, FileOp::kOpen, path, "not a plain file",
                 "remove what is there: a lock file is made anew");
  }
  return LockFileLook{info, ReadStateOf(file)};
}

void LockFile::WriteWords(const std::array<std::uint64_t, 5>& words) const {
  unsigned char bytes[kWordBytes + 1];
  std::memcpy(bytes, words.data(), kWordBytes);
  bytes[kWordBytes] = 0;  // no pending name
  file_.WriteAt(0, bytes, sizeof bytes);
}

void LockFile::WritePendingTemporary(std::string_view name) const {
  unsigned char bytes[1 + kNameBytes];
  if (name.size() > kNameBytes) {
    RaiseRefusal(kAccessDenied, FileOp::kWrite, file_.path(), "a temporary name over 255 bytes",
                 "give the file a shorter name");
  }
  bytes[0] = static_cast<unsigned char>(name.size());
  std::memcpy(bytes + 1, name.data(), name.size());
  file_.WriteAt(kWordBytes, bytes, 1 + name.size());
}

}  // namespace doortally
