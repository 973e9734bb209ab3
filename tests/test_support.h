// Helpers shared by DoorTally's tests: a fresh working directory per test,
// file bytes, door lists and boards built in memory, run-time errors, locks
// held by another node, and runs of the real binary.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doorlist/door_record.h"
#include "files/file.h"

namespace doortally::testing {

// Creates a fresh directory, makes it current, and on destruction goes back
// and removes it.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
// The names in `dir`, sorted: a temporary file left behind shows here. The
// lock files and the list's backup, which stay beside a board's files by
// design, are left out.
std::vector<std::string> Listing(const std::string& dir = ".");
// True for the name of such a lock file.
bool IsLockFileName(std::string_view name);
// `text` written `count` times.
std::string Repeat(std::string_view text, int count);

// A umask and the mode of a file made under it: 0666 less the mask.
inline constexpr std::pair<mode_t, mode_t> kUmaskModes[] = {{027, 0640}, {002, 0664}, {000, 0666}};

// The run-time error number with which `action` ends; 0 when it returns.
int RunErrorOf(const std::function<void()>& action);

// The bytes of a door list holding these records.
std::string DoorListBytes(const std::vector<DoorRecord>& records);
// 999 blank records, with the given names for doors 1, 2, ...
std::vector<DoorRecord> DoorListWithNames(const std::vector<std::string>& names);
std::vector<DoorRecord> ReadDoorList(const std::string& path);

// A drop file whose tenth line, the only one DoorTally reads, names `caller`;
// the nine before it stand for the board's own lines.
std::string DropFileBytes(std::string_view caller, std::string_view line_end = "\r\n");
// Writes `node_dir`/DOOR.SYS naming `caller`, making the directory if needed.
void WriteDropFile(const std::string& node_dir, std::string_view caller,
                   std::string_view line_end = "\r\n");

// A template row line with the number, name and play-count placeholders.
inline constexpr std::string_view kRowLine = "000 AAAAAAAAAAAAAAAAAAAAAAAAA TTTTTT";

// A board in the current directory, as MakeBoard lays it out.
struct Board {
  std::vector<DoorRecord> doors = DoorListWithNames({"KEEP", "DARK FOREST"});  // qtdrlist.dat
  std::string bulletin_template = "TOP\r\n" + std::string(kRowLine) + "\r\nEND\r\n";  // qtbull.ans
  std::string node = "node1";        // holds DOOR.SYS
  std::string caller = "Night Owl";  // its tenth line
};
void MakeBoard(const Board& board = {});

// Sets the lock wait for one scope, so that a lock never had ends a test quickly.
class ScopedLockTimeout {
 public:
  explicit ScopedLockTimeout(std::chrono::milliseconds timeout)
      : previous_(std::exchange(LockTimeout(), timeout)) {}
  ~ScopedLockTimeout() { LockTimeout() = previous_; }
  ScopedLockTimeout(const ScopedLockTimeout&) = delete;
  ScopedLockTimeout& operator=(const ScopedLockTimeout&) = delete;

 private:
  std::chrono::milliseconds previous_;
};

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

// The test data folder (real drop files and ANSI art, fixtures).
std::string TestDataPath(const std::string& relative);

}  // namespace doortally::testing
