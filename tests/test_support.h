// Helpers shared by DoorTally's tests that need POSIX: the modes of files
// made under a umask, locks held by another node, accounts, and runs of the
// real binary. Those that every platform has are in test_files.h.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/file.h"
#include "test_files.h"

namespace doortally::testing {

// A umask and the mode of a file made under it: 0666 less the mask.
inline constexpr std::pair<mode_t, mode_t> kUmaskModes[] = {{027, 0640}, {002, 0664}, {000, 0666}};

// Another node that holds a lock on `path` and does not let go (a stopped one,
// say): a child process takes it through the file layer, so it is the lock of
// whichever branch this build uses, and keeps it until this is destroyed.
class LockHolder {
 public:
  // The lock of the writers of `path`, on the lock file beside it.
  LockHolder(const std::string& path, LockMode mode);
  // The same for a lock of another kind: `take`, run in the child, takes it
  // and keeps it; true once it is held.
  explicit LockHolder(const std::function<bool()>& take);
  ~LockHolder();
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool ready() const { return ready_; }  // the lock is held

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
  bool ready_ = false;
};

// True once some process waits for a lock on `path` (on the lock file beside
// it, where the locks of its writers are), or once `waiters` processes do.
// Needs /proc/locks (Linux); callers skip without it (HaveProcLocks).
bool HaveProcLocks();
bool WaitUntilSomeoneWaitsForALockOn(const std::string& path);
bool WaitUntilWaitersOn(const std::string& path, int waiters);

struct RunResult {
  int status = -1;           // exit status, or 128 + signal
  std::string output;        // standard output, as bytes
  std::string error_output;  // standard error
  long peak_memory_kib = 0;  // the largest resident set of the run
};

// Accounts that no test machine has in use, for boards that several
// accounts share: a node of the board's group, another node, an account
// outside the group that may read the board, and the board's group. Only
// root can give files to them or become them.
inline constexpr uid_t kNode = 4001;
inline constexpr uid_t kOtherNode = 4002;
inline constexpr uid_t kReader = 4003;
inline constexpr gid_t kBoardGroup = 4100;

enum class RunAs { kSelf, kUnprivileged };

// How the child that runs the binary is set up before it starts it.
struct RunOptions {
  RunOptions(RunAs as = RunAs::kSelf) : who(as) {}  // NOLINT: a RunAs alone will do
  // kUnprivileged runs as user and group 65534 when the tests run as root,
  // since root ignores permission bits; the caller makes the directory
  // reachable for that user.
  RunAs who;
  std::optional<rlim_t> file_size_limit;    // RLIMIT_FSIZE in the child
  std::string program;                      // empty: the doortally binary of this build
  bool host_tool = false;                   // `program` is a tool of this machine: not emulated
  std::vector<std::string> program_prefix;  // a tracer and its options
  std::vector<std::string> environment;     // NAME=value set, NAME alone unset, in the child
  int stdin_fd = -1;                        // -1: /dev/null
  int stdout_fd = -1;                       // -1: the pipe of RunResult::output
};

// Options for a run as user 65534 of a copy of the binary in `dir`, which
// that user can reach wherever the build tree is; `dir` is opened to all.
RunOptions UnprivilegedRunIn(const std::string& dir);

// Options for a run as `uid`, a member of kBoardGroup, of a copy of the
// binary in `dir` (made once), through setpriv: root only.
RunOptions RunAsNode(const std::string& dir, uid_t uid);

// Exit statuses of a child that could not set itself up.
inline constexpr int kChildCannotDropPrivileges = 125;
inline constexpr int kChildCannotReachProgram = 126;

// The emulator that runs this build's binaries (a cross build's qemu-user),
// as the words to put before a binary's path; none in a native build.
std::vector<std::string> EmulatorWords();

// The reason a test that runs the binary as other accounts (through
// setpriv) cannot run here, or empty when it can.
std::string WhyNoOtherAccounts();
// Skips such a test, saying why.
#define SKIP_UNLESS_OTHER_ACCOUNTS()                                        \
  if (const std::string why = ::doortally::testing::WhyNoOtherAccounts(); \
      !why.empty())                                                         \
  GTEST_SKIP() << why

// Skips a test that cannot be had under the emulator, saying why.
#define SKIP_UNDER_EMULATOR(why)                      \
  if (!::doortally::testing::EmulatorWords().empty()) \
  GTEST_SKIP() << "under " << ::doortally::testing::EmulatorWords().front() << ": " << (why)

// Why the tests that trace the binary with strace skip under the emulator.
inline constexpr const char* kStraceSeesTheEmulator =
    "strace would see the emulator's system calls, not the program's";

// Runs the doortally binary (under the emulator, if any) in the current
// directory with these arguments, standard input from /dev/null, and waits
// for it.
RunResult RunDoorTallyBinary(const std::vector<std::string>& arguments,
                             const RunOptions& options = {});

// A run of the binary that goes on while the test acts on it.
struct RunningDoorTally {
  int pid = -1;
  int output_fd = -1;
  int error_fd = -1;          // a file in memory that holds its standard error
  void CloseOutputs() const;  // for a run whose outputs no one reads
};
RunningDoorTally StartDoorTallyBinary(const std::vector<std::string>& arguments,
                                      const RunOptions& options = {});
RunResult WaitForDoorTally(RunningDoorTally running);

// What `action` writes to standard output (a file, not a terminal).
std::string CapturedStdout(const std::function<void()>& action);

// Runs `body` in a child process with a mount namespace of its own, so that
// what it mounts outlives it nowhere; the child's exit status comes back, or
// kCannotMount when no namespace can be had (not root, say).
inline constexpr int kCannotMount = 77;
int InPrivateMounts(const std::function<int()>& body);

}  // namespace doortally::testing
