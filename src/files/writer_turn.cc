#include "files/writer_turn.h"

#include <fcntl.h>

#include <utility>

#include "files/break_flag.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// The bytes locked: the turn itself, and the mark of the one that waits.
constexpr off_t kTurnByte = 0;
constexpr off_t kWaiterByte = 1;

// For reading too, as a shared lock needs. Without blocking: the caller has
// seen a plain file, but a FIFO may have taken its place since.
std::optional<File> OpenForWriting(const std::string& path) {
  return File::OpenIfExists(path, O_RDWR | O_NONBLOCK);
}

}  // namespace

WriterTurn::WriterTurn(std::string path) : path_(std::move(path)), file_(OpenForWriting(path_)) {}

bool WriterTurn::StillNamed() {
  info_ = file_->Stat();
  const std::optional<struct stat> named = StatPath(path_);
  if (named && SameFile(*named, *info_)) return true;
  file_ = OpenForWriting(path_);
  info_.reset();
  ThrowIfBreakRequested();
  return false;
}

bool WriterTurn::TryTake() {
  for (;;) {
    if (!file_) return true;
    if (!file_->TryLockByte(kTurnByte, LockMode::kExclusive)) return false;
    if (StillNamed()) return true;
  }
}

bool WriterTurn::TakeUnlessAnotherWaits() {
  for (;;) {
    if (!file_) return true;
    if (!file_->TryLockByte(kWaiterByte, LockMode::kExclusive)) return false;
    file_->LockByte(kWaiterByte, LockMode::kShared);  // ours alone: at once
    file_->LockByte(kTurnByte, LockMode::kExclusive);
    // The mark goes before the caller starts, so the next comer waits in turn.
    file_->UnlockByte(kWaiterByte);
    if (StillNamed()) return true;
    if (TryTake()) return true;
  }
}

}  // namespace doortally
