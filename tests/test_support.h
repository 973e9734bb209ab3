// Helpers shared by DoorTally's tests: a fresh working directory per test,
// file bytes, door lists built in memory, and runs of the real binary.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "doorlist/door_record.h"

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

// The bytes of a door list holding these records.
std::string DoorListBytes(const std::vector<DoorRecord>& records);
// 999 blank records, with the given names for doors 1, 2, ...
std::vector<DoorRecord> DoorListWithNames(const std::vector<std::string>& names);
std::vector<DoorRecord> ReadDoorList(const std::string& path);

struct RunResult {
  int status = -1;           // exit status, or 128 + signal
  std::string output;        // standard output (and error), as bytes
  long peak_memory_kib = 0;  // the largest resident set of the run
};

enum class RunAs { kSelf, kUnprivileged };

// How the child that runs the binary is set up before it starts it.
struct RunOptions {
  RunOptions(RunAs as = RunAs::kSelf) : who(as) {}  // NOLINT: a RunAs alone will do
  // kUnprivileged runs as user and group 65534 when the tests run as root,
  // since root ignores permission bits; the caller makes the directory
  // reachable for that user.
  RunAs who;
  std::optional<rlim_t> file_size_limit;    // RLIMIT_FSIZE in the child
  // "NAME=VALUE" sets a variable in the child's environment, "NAME" alone
  // removes it.
  std::vector<std::string> environment;
  std::string program;                      // empty: the doortally binary of this build
  std::vector<std::string> program_prefix;  // a tracer and its options
};

// Options for a run as user 65534 of a copy of the binary in `dir`, which
// that user can reach wherever the build tree is; `dir` is opened to all.
RunOptions UnprivilegedRunIn(const std::string& dir);

// Exit statuses of a child that could not set itself up.
inline constexpr int kChildCannotDropPrivileges = 125;
inline constexpr int kChildCannotReachProgram = 126;

// Runs the doortally binary in the current directory with these arguments,
// standard input from /dev/null, and waits for it.
RunResult RunDoorTallyBinary(const std::vector<std::string>& arguments,
                             const RunOptions& options = {});

// A run of the binary that goes on while the test acts on it.
struct RunningDoorTally {
  int pid = -1;
  int output_fd = -1;
};
RunningDoorTally StartDoorTallyBinary(const std::vector<std::string>& arguments,
                                      const RunOptions& options = {});
RunResult WaitForDoorTally(RunningDoorTally running);

// Runs `body` in a child process with a mount namespace of its own, so that
// what it mounts outlives it nowhere; the child's exit status comes back, or
// kCannotMount when no namespace can be had (not root, say).
inline constexpr int kCannotMount = 77;
int InPrivateMounts(const std::function<int()>& body);

// The test data folder (real drop files and ANSI art, fixtures).
std::string TestDataPath(const std::string& relative);

}  // namespace doortally::testing
