// WriteAll on Windows handles: WriteFile, cancelled from another thread by
// CancelSynchronousIo where POSIX interrupts with a signal.
#include "console/write_all_win32.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <type_traits>

#include "console/write_all_loop.h"

namespace doortally {

static_assert(std::is_same_v<HANDLE, void*>, "WriteAll takes a HANDLE as a void*");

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

  BreakTick()
      : thread_([this, writer = ThisThread()] {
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

bool WriteAll(void* handle, std::string_view bytes) {
  const UnderWay under_way;
  return WriteAllBytes<BreakTick>(bytes, [handle](std::string_view left) {
    DWORD put = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(left.size(), 1 << 20));
    if (WriteFile(handle, left.data(), size, &put, nullptr)) {
      // Nothing taken from a write that did not fail: the far end is gone.
      return WriteStep{put, put > 0 ? WriteOutcome::kWrote : WriteOutcome::kGone};
    }
    // A cancelled write may have taken some bytes first.
    const bool cancelled = GetLastError() == ERROR_OPERATION_ABORTED;
    return WriteStep{put, cancelled ? WriteOutcome::kInterrupted : WriteOutcome::kGone};
  });
}

}  // namespace doortally
