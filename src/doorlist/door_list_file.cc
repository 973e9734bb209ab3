/*
 * Reads and writes the door list as fixed-size records, record k at k times kRecordSize, and
 * guards it with a separate lock file beside it. OpenDoorList opens the list, then locks it;
 * batches are written in place, while ReplaceDoorRecords moves a new file over the old one. The
 * lock file also carries a count that each exclusive lock raises, kept in version_ with the lock
 * file's identity. ReplaceDoorRecords and KeepBackup use the lock, so they need a locked list.
 */
#include "doorlist/door_list_file.h"

#include <cstdint>

#include "files/atomic_file.h"
#include "files/copy_tail.h"
#include "files/run_error.h"

namespace doortally {
namespace {

std::uint64_t OffsetOf(int k) { return static_cast<std::uint64_t>(k) * kRecordSize; }

std::vector<std::uint8_t> Serialise(std::span<const DoorRecord> records) {
  std::vector<std::uint8_t> bytes(records.size() * kRecordSize);
  for (std::size_t i = 0; i < records.size(); ++i) {
    records[i].ToBytes(
        std::span<std::uint8_t, kRecordSize>(bytes.data() + i * kRecordSize, kRecordSize));
  }
  return bytes;
}

}  // namespace

int DoorListFile::DoorRecordCount() const { return static_cast<int>(file_.Size() / kRecordSize); }

DoorRecord DoorListFile::ReadDoorRecord(int k) const {
  // A negative k would turn into a huge unsigned offset in OffsetOf.
  if (k < 0) Raise(kReadPastEnd);
  RecordBytes bytes;
  if (file_.ReadAt(OffsetOf(k), bytes.data(), bytes.size()) != bytes.size()) Raise(kReadPastEnd);
  return DoorRecord::FromBytes(bytes);
}

void DoorListFile::WriteDoorRecord(int k, const DoorRecord& record) const {
  const RecordBytes bytes = record.ToBytes();
  file_.WriteAt(OffsetOf(k), bytes.data(), bytes.size());
}

StoredDoorRecords DoorListFile::ReadStoredDoorRecords(int first, int count) const {
  const std::size_t size = static_cast<std::size_t>(count) * kRecordSize;
  auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);  // the read fills it
  const std::size_t got = file_.ReadAt(OffsetOf(first), bytes.get(), size);
  // Only whole records that were read count: asked for 10 where three and a half remain, it
  // returns 3. The rest of the buffer was never filled and must not be reached.
  return StoredDoorRecords(std::move(bytes), got / kRecordSize);
}

std::vector<DoorRecord> DoorListFile::ReadDoorRecords(int first, int count) const {
  const StoredDoorRecords stored = ReadStoredDoorRecords(first, count);
  std::vector<DoorRecord> records;
  records.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size(); ++i) records.push_back(stored[i]);
  return records;
}

void DoorListFile::WriteDoorRecords(int first, std::span<const DoorRecord> records) const {
  const std::vector<std::uint8_t> bytes = Serialise(records);
  file_.WriteAt(OffsetOf(first), bytes.data(), bytes.size());
}

// What follows the given records in the old file is carried over to the new one. Afterwards file_
// is closed, so this object can read and write no more; CloseDoorList still releases the lock.
void DoorListFile::ReplaceDoorRecords(std::span<const DoorRecord> records) {
  AtomicFile replacement(file_.path(), *lock_);
  const std::vector<std::uint8_t> bytes = Serialise(records);
  replacement.file().Write(bytes.data(), bytes.size());
  CopyTail(file_, bytes.size(), replacement.file());
  file_.Close();
  replacement.Commit();
}

std::string BackupBeside(const std::string& list_path) {
  return JoinPath(DirectoryOf(list_path), kDoorListBackupName);
}

void DoorListFile::KeepBackup() const {
  // The inner FollowLinks puts the backup beside the real list, not beside a link to it; the outer
  // one follows a backup that is itself a link.
  AtomicFile backup(FollowLinks(BackupBeside(FollowLinks(file_.path()).path)), *lock_, file_);
  CopyTail(file_, 0, backup.file());
  backup.Commit();
}

namespace {

// The lock file of the list that `path` names, the lock taken, and the
// list's version as it stands once it is had.
SourceVersion LockBeside(const ResolvedPath& list, LockMode mode, std::optional<LockFile>& lock) {
  lock.emplace(LockFile::Beside(list, kLockSuffix));
  lock->Lock(mode);
  const LockFileState state = lock->ReadState();
  SourceVersion version{lock->info().id.device, lock->info().id.inode, state.words[0]};
  if (mode == LockMode::kExclusive) {
    // Counted before any write: a build that reads this count or a later
    // one reads what this batch wrote, since it reads under the lock.
    ++version.count;
    // Only the first word is the count, say 7 becoming 8; the other four go back as read.
    std::array<std::uint64_t, 5> words = state.words;
    words[0] = version.count;
    lock->WriteWords(words);
    // Plays write the list in place: a temporary list (or backup) left by
    // an editor killed at its rename goes with the next batch that writes.
    RemoveLeftoverTemporary(list.path, state);
    RemoveLeftoverTemporary(BackupBeside(list.path), state);
  }
  return version;
}

}  // namespace

void DoorListFile::Lock(LockMode mode) {
  for (;;) {
    version_ = LockBeside(FollowLinks(file_.path()), mode, lock_);
    // The editor may have moved a new list into place while we waited.
    if (file_.StillNamedBy(file_.path())) return;
    // The open file is no longer the one the path names, so writes to it would be lost to later
    // readers. The new list may also resolve to another folder, so its lock is taken afresh.
    lock_.reset();
    file_ = OpenIgnoringCase(".", kDoorListName, Access::kReadWrite);
  }
}

// The lock goes last, so that nobody else gets in while the list is still open here. Either part
// may be missing: the file after ReplaceDoorRecords, the lock on a list opened unlocked.
void DoorListFile::CloseDoorList() {
  if (file_.is_open()) file_.Close();
  if (lock_) lock_->Close();
}

DoorListFile OpenDoorListUnlocked() {
  return DoorListFile(OpenIgnoringCase(".", kDoorListName, Access::kReadWrite));
}

DoorListFile OpenDoorList(LockMode mode) {
  DoorListFile list = OpenDoorListUnlocked();
  list.Lock(mode);
  return list;
}

FolderClaim ClaimDoorListForEditing() {
  // The plain name stands in when there is no list yet, so the folder can be claimed before one is
  // made.
  const std::string list = FindPlainFile(".", kDoorListName).value_or(std::string(kDoorListName));
  std::optional<FolderClaim> claim = FolderClaim::TryClaimFolderOf(list);
  if (!claim) {
    RaiseRefusal(kAccessDenied, FileOp::kLock, list, "another editor has the door list open",
                 "end the other editor first");
  }
  return std::move(*claim);
}

void EnsureDoorList() {
  if (FindPlainFile(".", kDoorListName)) return;
  const ResolvedPath list = FollowLinks(std::string(kDoorListName));
  std::optional<LockFile> lock;
  LockBeside(list, LockMode::kExclusive, lock);
  AtomicFile created(list, *lock);
  const std::vector<DoorRecord> blanks(kRecordCount, BlankDoorRecord());
  const std::vector<std::uint8_t> bytes = Serialise(blanks);
  created.file().Write(bytes.data(), bytes.size());
  // The check at the top ran without the lock, so another run may have made the list since; that
  // one must not be overwritten with blanks.
  created.CommitIfAbsent();
}

void LoadDoorNames(DoorNameTable& table) {
  DoorListFile list = OpenDoorList(LockMode::kShared);
  const std::vector<DoorRecord> records = list.ReadDoorRecords(0, kRecordCount);
  // A short list raises before the table is touched, so the table is never half filled. Door 1
  // comes from record 0.
  if (records.size() < static_cast<std::size_t>(kRecordCount)) Raise(kReadPastEnd);
  for (int door = 1; door <= kRecordCount; ++door) {
    table[door] = records[static_cast<std::size_t>(door - 1)].DoorName;
  }
  list.CloseDoorList();
}

}  // namespace doortally
