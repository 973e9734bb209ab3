// WriteAll on Windows handles: WriteFile, cancelled from another thread by
// CancelSynchronousIo where POSIX interrupts with a signal.
#include "console/write_all_win32.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "files/break_flag.h"

namespace doortally {
namespace {

// The thread whose write is under way, for the break handler; none between
// writes.
std::atomic<HANDLE> g_writing_thread{nullptr};

// A handle of the calling thread that other threads may cancel the I/O of,
// opened once per thread.
HANDLE ThisThread() {
  thread_local const HANDLE self = OpenThread(THREAD_TERMINATE, FALSE, GetCurrentThreadId());
  return self;
}

struct UnderWay {
  UnderWay() { g_writing_thread = ThisThread(); }
  ~UnderWay() { g_writing_thread = nullptr; }
  UnderWay(const UnderWay&) = delete;
  UnderWay& operator=(const UnderWay&) = delete;
};

// From the first write after a break on, a thread cancels the writer's
// blocked write every tick, so the writer sees whether the reader took
// anything since the tick before (POSIX's interval timer).
class BreakTick {
 public:
  static constexpr std::chrono::milliseconds kTick{100};

  explicit BreakTick(HANDLE writer)
      : thread_([this, writer] {
          std::unique_lock lock(mutex_);
          while (!wake_.wait_for(lock, kTick, [this] { return stop_; })) {
            CancelSynchronousIo(writer);
          }
        }) {}
  ~BreakTick() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  BreakTick(const BreakTick&) = delete;
  BreakTick& operator=(const BreakTick&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the rest is made
};

}  // namespace

void InterruptWriteUnderWay() {
  if (const HANDLE writer = g_writing_thread) CancelSynchronousIo(writer);
}

bool WriteAll(HANDLE handle, std::string_view bytes) {
  const UnderWay under_way;
  std::optional<BreakTick> tick;
  std::size_t left_at_tick = 0;  // what was still to write at the last tick
  while (!bytes.empty()) {
    if (BreakRequested() && !tick) {
      tick.emplace(ThisThread());
      left_at_tick = bytes.size();
    }
    DWORD put = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    const bool written = WriteFile(handle, bytes.data(), size, &put, nullptr) != 0;
    bytes.remove_prefix(put);
    if (written && put > 0) continue;
    // Nothing taken and no cancel: the far end is gone.
    if (written || GetLastError() != ERROR_OPERATION_ABORTED) return false;
    if (!BreakRequested()) continue;
    // A break that cut this write ends it at once; after a break, a reader
    // that took nothing for a whole tick is not waited for any longer.
    if (!tick || bytes.size() == left_at_tick) return false;
    left_at_tick = bytes.size();
  }
  return true;
}

}  // namespace doortally
