// WriteAll on pipes: a descriptor made non-blocking by someone else, and the
// writes that come after a break, which go out to a reader that reads and
// are dropped when nobody does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include "console/write_all_posix.h"
#include "files/break_flag.h"

namespace doortally {
namespace {

// A pipe of one page, so that a text of many pages has to wait for its
// reader again and again.
struct SmallPipe {
  SmallPipe() {
    if (pipe(fds) != 0) ADD_FAILURE() << "pipe";
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
  }
  ~SmallPipe() {
    for (const int fd : fds) {
      if (fd >= 0) close(fd);
    }
  }
  int fds[2] = {-1, -1};
};

// Reads everything until the write end is closed.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[1024];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

// Sets the break flag for one scope, as a signal would.
struct BreakNoted {
  BreakNoted() { g_break_requested = 1; }
  ~BreakNoted() { g_break_requested = 0; }
};

const std::string kText = [] {
  std::string text;
  for (int i = 0; i < 64 * 1024; ++i) text += static_cast<char>('a' + i % 26);
  return text;
}();

TEST(WriteAllTest, AReaderThatReadsGetsEverythingAlsoAfterABreakAndOnANonBlockingPipe) {
  for (const bool after_break : {false, true}) {
    for (const bool non_blocking : {false, true}) {
      SCOPED_TRACE(std::to_string(after_break) + std::to_string(non_blocking));
      SmallPipe pipe;
      if (non_blocking) fcntl(pipe.fds[1], F_SETFL, O_NONBLOCK);
      std::string got;
      std::thread reader([&] { got = ReadAll(pipe.fds[0]); });
      {
        const std::optional<BreakNoted> noted =
            after_break ? std::optional<BreakNoted>(std::in_place) : std::nullopt;
        EXPECT_TRUE(WriteAll(pipe.fds[1], kText));
      }
      close(pipe.fds[1]);
      pipe.fds[1] = -1;
      reader.join();
      EXPECT_EQ(got, kText);
    }
  }
}

TEST(WriteAllTest, AfterABreakAReaderThatNeverReadsIsNotWaitedFor) {
  for (const bool non_blocking : {false, true}) {
    SCOPED_TRACE(non_blocking);
    SmallPipe pipe;
    if (non_blocking) fcntl(pipe.fds[1], F_SETFL, O_NONBLOCK);
    const BreakNoted noted;
    EXPECT_FALSE(WriteAll(pipe.fds[1], kText));
  }
}

TEST(WriteAllTest, AClosedReaderEndsTheWrite) {
  SmallPipe pipe;
  close(pipe.fds[0]);
  pipe.fds[0] = -1;
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_FALSE(WriteAll(pipe.fds[1], kText));
  std::signal(SIGPIPE, previous);
}

}  // namespace
}  // namespace doortally
