// Helpers shared by DoorTally's tests: a fresh working directory per test,
// file bytes, door lists built in memory, and runs of the real binary.
#pragma once

#include <cstdint>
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
  int status = -1;     // exit status, or 128 + signal
  std::string output;  // standard output (and error), as bytes
};

enum class RunAs { kSelf, kUnprivileged };

// Runs the doortally binary in the current directory with these arguments,
// standard input from /dev/null, and waits for it. kUnprivileged runs it as
// user and group 65534 when the tests run as root, since root ignores
// permission bits; the caller makes the directory reachable for that user.
RunResult RunDoorTallyBinary(const std::vector<std::string>& arguments,
                             RunAs who = RunAs::kSelf);

// A run of the binary that goes on while the test acts on it.
struct RunningDoorTally {
  int pid = -1;
  int output_fd = -1;
};
RunningDoorTally StartDoorTallyBinary(const std::vector<std::string>& arguments,
                                      RunAs who = RunAs::kSelf);
RunResult WaitForDoorTally(RunningDoorTally running);

// The test data folder (real drop files and ANSI art, fixtures).
std::string TestDataPath(const std::string& relative);

}  // namespace doortally::testing
