// The door list file qtdrlist.dat of the current directory and the batches
// run on it. Each batch opens the file, holds a whole-file lock for its whole
// length (shared to read, exclusive to write) and closes it, so plays on many
// nodes at once are all counted and no reader sees a half-moved list. Any
// failure raises the run-time error of the file layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "doorlist/door_record.h"
#include "files/file.h"
#include "files/folder_claim.h"
#include "files/lock_file.h"

namespace doortally {

inline constexpr std::string_view kDoorListName = "qtdrlist.dat";
// The list as it was before the last /C, insert or delete, beside the list.
inline constexpr std::string_view kDoorListBackupName = "qtdrlist.bak";

// Consecutive records as one read brought them from the file, each decoded
// only when asked for: the bulletin needs those up to the first free slot.
class StoredDoorRecords {
 public:
  StoredDoorRecords(std::unique_ptr<std::uint8_t[]> bytes, std::size_t count)
      : bytes_(std::move(bytes)), count_(count) {}

  std::size_t size() const { return count_; }
  DoorRecord operator[](std::size_t i) const {
    return DoorRecord::FromBytes(
        std::span<const std::uint8_t, kRecordSize>(bytes_.get() + i * kRecordSize, kRecordSize));
  }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t count_;
};

// One open batch. Record numbers are 0-based (door n is record n - 1).
class DoorListFile {
 public:
  explicit DoorListFile(File file) : file_(std::move(file)) {}

  // Whole 59-byte records in the file; a trailing fragment does not count.
  int DoorRecordCount() const;
  // Error 100 unless record k is wholly there (a negative k included).
  DoorRecord ReadDoorRecord(int k) const;
  void WriteDoorRecord(int k, const DoorRecord& record) const;
  // Up to `count` records from `first` on, in one read: fewer when the file
  // ends first. The caller raises 100 if it needs one that is missing.
  std::vector<DoorRecord> ReadDoorRecords(int first, int count) const;
  // The same, left as they are stored until each is asked for.
  StoredDoorRecords ReadStoredDoorRecords(int first, int count) const;
  // Writes consecutive records from `first` on, in one write.
  void WriteDoorRecords(int first, std::span<const DoorRecord> records) const;
  // Replaces the file, atomically and keeping its permission bits, with one
  // whose first records are `records` and whose bytes after them are the
  // file's own, copied without being read into memory. The list's own
  // handle is closed before the new file is moved into place: where Windows
  // has no POSIX renames (before Windows 10, FAT drives, Wine) no file that
  // is open may be replaced, this process's open included. The lock is
  // still held, so the batch should end next (CloseDoorList).
  void ReplaceDoorRecords(std::span<const DoorRecord> records);
  // Copies the whole file, as it stands, to qtdrlist.bak beside it (beside
  // where a link leads), replaced atomically with the list's access, owner
  // and group, in this batch's exclusive lock: so the backup is the list
  // just before the change that follows in the batch, and no play falls
  // between the two.
  void KeepBackup() const;
  void CloseDoorList();
  // Turns the batch's exclusive lock into a shared one, if that can be done
  // at once; false when the lock was let go meanwhile and had again by
  // another, so the batch must end.
  bool ShareLock() const { return lock_->TryLock(LockMode::kShared); }
  // Takes the lock on a list opened without one; if the editor moved a new
  // list into place meanwhile, that one is opened and locked instead. The
  // lock is on the lock file beside the list (lock_file.h), so an account
  // that may only read the list holds no batch up. An exclusive batch counts
  // itself there, as the list's version, before it writes anything.
  void Lock(LockMode mode);
  // The list's version as of the lock: every batch that had the exclusive
  // lock before has ended, and none after it has begun.
  const SourceVersion& version() const { return version_; }

 private:
  File file_;
  std::optional<LockFile> lock_;
  SourceVersion version_;
};

// Where KeepBackup puts the backup of the list at `list_path` (its links
// followed).
std::string BackupBeside(const std::string& list_path);

// Opens the existing door list file for reading and writing, by its exact
// name or a case variant of it, and takes the lock. Error 2 when it is missing.
DoorListFile OpenDoorList(LockMode mode);
// The same without the lock, for work that must come between the open and
// the lock (DoorListFile::Lock).
DoorListFile OpenDoorListUnlocked();

// The editor's names, entry n for door n (1..999).
class DoorNameTable {
 public:
  DoorNameText& operator[](int door) { return entries_[static_cast<std::size_t>(door - 1)]; }
  const DoorNameText& operator[](int door) const {
    return entries_[static_cast<std::size_t>(door - 1)];
  }

 private:
  std::array<DoorNameText, kRecordCount> entries_;
};

// Claims the door list for one editor for as long as the claim is kept: a
// second editor's save would write its stale names over the first one's
// inserts and deletes. Plays never take it, so they go on meanwhile. Error 5
// when another editor holds it; a list reached through a link is claimed
// where it lives.
FolderClaim ClaimDoorListForEditing();

// Creates a door list of 999 blank records when there is none, atomically:
// a failure leaves no partial file, and a file that appears meanwhile stays.
void EnsureDoorList();
// Names of records 0..998 into entries 1..999; error 100 on a short file.
void LoadDoorNames(DoorNameTable& table);

}  // namespace doortally
