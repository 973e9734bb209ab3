#include "files/writer_turn.h"

#include <chrono>
#include <thread>

#include "files/break_flag.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// How often a waiter tries for the turn before it waits in line for it, and
// its pause between tries while only other waiters are in the way: some
// milliseconds in all, more than a build takes.
constexpr int kTriesBesideOtherWaiters = 64;
constexpr std::chrono::microseconds kPauseBesideOtherWaiters{20};

}  // namespace

WriterTurn::WriterTurn(const ResolvedPath& target)
    : target_(target.path), lock_(LockFile::Beside(target, kLockSuffix)) {}

void WriterTurn::NoteTarget() { info_ = StatName(target_); }

bool WriterTurn::TryTake() {
  if (!lock_.TryLock(LockMode::kExclusive)) return false;
  NoteTarget();
  return true;
}

void WriterTurn::Take() {
  lock_.Lock(LockMode::kExclusive);
  NoteTarget();
}

bool WriterTurn::TakeUnlessBuiltFrom(const SourceVersion& version) {
  for (int tries = 0; tries < kTriesBesideOtherWaiters; ++tries) {
    if (lock_.TryLock(LockMode::kExclusive)) {
      // A build may have slipped in since the last look.
      NoteTarget();
      return !AlreadyBuiltFrom(version);
    }
    // No writer has the turn: only other waiters are in its way, looking as
    // this one does for a few system calls. A moment's pause lets them end
    // their looks (one may be off the processor) without a spin.
    if (!lock_.MayBeLockedExclusively()) {
      std::this_thread::sleep_for(kPauseBesideOtherWaiters);
      ThrowIfBreakRequested();
      continue;
    }
    // A writer has the turn. The waiters wait for it side by side, not in a
    // line, so that when it ends every one whose play its build shows learns
    // so at once, and none waits behind a later build for a turn it does not
    // need.
    lock_.Lock(LockMode::kShared);
    NoteTarget();
    if (AlreadyBuiltFrom(version)) return false;
    // Let go before trying for the turn: two waiters that each kept their
    // share would keep each other from it.
    lock_.Unlock();
  }
  // Still not had: wait in line for it rather than spin.
  Take();
  return !AlreadyBuiltFrom(version);
}

bool WriterTurn::AlreadyBuiltFrom(const SourceVersion& version) const {
  const std::array<std::uint64_t, 5> words = lock_.ReadState().words;
  const bool same_source = words[0] == version.device && words[1] == version.inode;
  const bool as_new = same_source && words[2] >= version.count;
  return as_new && info_ && info_->id == FileId{words[3], words[4]};
}

void WriterTurn::RecordBuild(const SourceVersion& version, const FileInfo& built) const {
  lock_.WriteWords({version.device, version.inode, version.count, built.id.device, built.id.inode});
}

}  // namespace doortally
