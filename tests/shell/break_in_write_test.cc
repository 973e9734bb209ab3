// A run whose output nobody reads still ends on INT, TERM and HUP: the real
// binary writing its exit report into a full pipe, and the editor drawing on
// a terminal that nobody reads, whose claim on the door list must go with
// it so that the next editor starts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "test_support.h"

namespace doortally {
namespace {

using namespace std::chrono_literals;

// Generous, for sanitizer builds on a busy machine; polling keeps it fast.
constexpr auto kDeadline = 10s;

bool PollUntil(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + kDeadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Why these tests skip under the emulator.
constexpr const char* kProcShowsTheEmulator =
    "/proc/PID/syscall shows the emulator's own system call, in the host's numbering";

// The system call `pid` is blocked in, from /proc; -1 while it runs.
long BlockedIn(pid_t pid) {
  const std::string state = testing::ReadFileBytes("/proc/" + std::to_string(pid) + "/syscall");
  if (state.empty() || state.front() < '0' || state.front() > '9') return -1;
  return std::stol(state);
}

// A run of the binary, killed when the test is done with it.
class LiveRun {
 public:
  LiveRun(const std::vector<std::string>& arguments, const testing::RunOptions& options)
      : running_(testing::StartDoorTallyBinary(arguments, options)) {}
  ~LiveRun() {
    if (!status_) {
      kill(running_.pid, SIGKILL);
      waitpid(running_.pid, nullptr, 0);
    }
    running_.CloseOutputs();
  }
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

  bool WaitUntilBlockedIn(long call) {
    return PollUntil([&] { return Ended() || BlockedIn(running_.pid) == call; }) && !status_;
  }
  void Signal(int signal) { kill(running_.pid, signal); }
  // The exit status once the run has ended, polled for; nothing when it
  // goes on past the deadline.
  std::optional<int> WaitForEnd() {
    PollUntil([&] { return Ended(); });
    return status_;
  }

 private:
  bool Ended() {
    int status = 0;
    if (!status_ && waitpid(running_.pid, &status, WNOHANG) == running_.pid) {
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    return status_.has_value();
  }

  testing::RunningDoorTally running_;
  std::optional<int> status_;
};

constexpr std::pair<int, const char*> kBreaks[] = {
    {SIGTERM, "TERM"}, {SIGHUP, "HUP"}, {SIGINT, "INT"}};

// A pipe of one page, filled, whose read end stays open and unread.
struct FullPipe {
  FullPipe() {
    if (pipe(fds) != 0) std::abort();
    fcntl(fds[1], F_SETPIPE_SZ, 4096);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    const std::string page(4096, 'x');
    while (write(fds[1], page.data(), page.size()) > 0) {
    }
    fcntl(fds[1], F_SETFL, 0);  // the run's writes block, as on any pipe
  }
  ~FullPipe() {
    close(fds[0]);
    close(fds[1]);
  }
  int fds[2];
};

TEST(BreakInWriteTest, APlayWritingIntoAFullPipeEndsOnEveryBreak) {
  SKIP_UNDER_EMULATOR(kProcShowsTheEmulator);
  for (const auto& [signal, name] : kBreaks) {
    SCOPED_TRACE(name);
    const testing::ScopedTempDir dir;
    testing::MakeBoard();
    const FullPipe output;
    testing::RunOptions options;
    options.stdout_fd = output.fds[1];
    LiveRun play({"node1", "1", "bull.ans"}, options);
    ASSERT_TRUE(play.WaitUntilBlockedIn(SYS_write));
    play.Signal(signal);
    EXPECT_EQ(play.WaitForEnd(), 255);
    // The play was counted before the report: the break only cut the report.
    EXPECT_EQ(testing::ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 1);
  }
}

// A break before the report (a play that waits for a lock) leaves a report
// that is tried, and dropped when nobody takes it.
TEST(BreakInWriteTest, AReportAfterABreakIsNotTriedForEver) {
  if (!testing::HaveProcLocks()) GTEST_SKIP() << "no /proc/locks to see the play wait";
  const testing::ScopedTempDir dir;
  testing::MakeBoard();
  const testing::LockHolder other_node("qtdrlist.dat", LockMode::kExclusive);
  ASSERT_TRUE(other_node.ready());
  const FullPipe output;
  testing::RunOptions options;
  options.stdout_fd = output.fds[1];
  LiveRun play({"node1", "1", "bull.ans"}, options);
  ASSERT_TRUE(testing::WaitUntilSomeoneWaitsForALockOn("qtdrlist.dat"));
  play.Signal(SIGTERM);
  EXPECT_EQ(play.WaitForEnd(), 255);
}

// A pseudo-terminal whose master side nobody reads: once its buffers are
// full, every write to it blocks.
struct UnreadTerminal {
  UnreadTerminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (terminal < 0) std::abort();
  }
  void Fill() const {
    const int filler = open(ptsname(master), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    const std::string bytes(1024, 'x');
    while (write(filler, bytes.data(), bytes.size()) > 0) {
    }
    close(filler);
  }
  ~UnreadTerminal() {
    close(terminal);
    close(master);
  }
  int master = -1;
  int terminal = -1;
};

testing::RunOptions OnTerminal(const UnreadTerminal& pty) {
  testing::RunOptions options;
  options.stdin_fd = pty.terminal;
  options.stdout_fd = pty.terminal;
  options.environment = {"TERM=xterm", "DOORTALLY_CHARSET"};
  return options;
}

// Stuck in its first write, or idle at the key wait when the terminal has
// filled up behind it, so that giving the terminal back has to write to it.
TEST(BreakInWriteTest, AnEditorOnATerminalNobodyReadsEndsOnEveryBreakAndGivesUpItsClaim) {
  SKIP_UNDER_EMULATOR(kProcShowsTheEmulator);
  for (const bool drawn_first : {false, true}) {
    for (const auto& [signal, name] : kBreaks) {
      SCOPED_TRACE(std::string(name) + (drawn_first ? ", idle" : ", in its first write"));
      const testing::ScopedTempDir dir;
      testing::MakeBoard();
      const UnreadTerminal stuck;
      if (!drawn_first) stuck.Fill();
      LiveRun editor({"/E"}, OnTerminal(stuck));
      ASSERT_TRUE(editor.WaitUntilBlockedIn(drawn_first ? SYS_pselect6 : SYS_write));
      if (drawn_first) stuck.Fill();
      editor.Signal(signal);
      EXPECT_EQ(editor.WaitForEnd(), 255);

      // The next editor gets the claim: it draws and waits for a key.
      const UnreadTerminal fresh;
      LiveRun next({"/E"}, OnTerminal(fresh));
      EXPECT_TRUE(next.WaitUntilBlockedIn(SYS_pselect6));
      next.Signal(SIGTERM);
      EXPECT_EQ(next.WaitForEnd(), 255);
    }
  }
}

}  // namespace
}  // namespace doortally
