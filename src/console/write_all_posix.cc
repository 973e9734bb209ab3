// WriteAll on POSIX descriptors: write(2), poll(2) for a descriptor made
// non-blocking, and an interval timer that ends a write stuck after a break.
#include "console/write_all_posix.h"

#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include "console/write_all_loop.h"

namespace doortally {

volatile std::sig_atomic_t g_write_under_way = 0;

namespace {

void NoteTick(int) {}

// From the first write after a break on, SIGALRM every tick, installed
// without SA_RESTART, so a write that blocks returns and the writer sees
// whether the reader took anything since the tick before.
class BreakTick {
 public:
  static constexpr suseconds_t kTickMicroseconds = 100'000;

  BreakTick() {
    struct sigaction action {};
    action.sa_handler = NoteTick;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &previous_);
    struct itimerval timer {};
    timer.it_value.tv_usec = kTickMicroseconds;
    timer.it_interval.tv_usec = kTickMicroseconds;
    setitimer(ITIMER_REAL, &timer, nullptr);
  }
  ~BreakTick() {
    struct itimerval off {};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &previous_, nullptr);
  }
  BreakTick(const BreakTick&) = delete;
  BreakTick& operator=(const BreakTick&) = delete;

 private:
  struct sigaction previous_ {};
};

struct UnderWay {
  UnderWay() { g_write_under_way = 1; }
  ~UnderWay() { g_write_under_way = 0; }
  UnderWay(const UnderWay&) = delete;
  UnderWay& operator=(const UnderWay&) = delete;
};

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  const UnderWay under_way;
  return WriteAllBytes<BreakTick>(bytes, [fd](std::string_view left) {
    const ssize_t put = write(fd, left.data(), left.size());
    if (put > 0) return WriteStep{static_cast<std::size_t>(put), WriteOutcome::kWrote};
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor someone else made non-blocking: wait until it takes
      // bytes, as a blocking write would.
      pollfd writable{fd, POLLOUT, 0};
      if (poll(&writable, 1, -1) > 0) return WriteStep{0, WriteOutcome::kWrote};
    }
    // Nothing taken: the far end is gone, or a signal came (of the write's
    // or the poll's).
    if (put == 0 || errno != EINTR) return WriteStep{0, WriteOutcome::kGone};
    return WriteStep{0, WriteOutcome::kInterrupted};
  });
}

}  // namespace doortally
