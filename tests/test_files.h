// The helpers of DoorTally's tests that every platform has, the Windows
// suite's too: a fresh working directory per test, file bytes, door lists
// and boards built in memory, run-time errors, the lock wait, and the test
// data folder. test_support.h adds those that need POSIX.
#pragma once

#include <chrono>
#include <functional>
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
// False where the file system takes names that differ only in letter case
// for one (Windows'): asked in the current folder.
bool NamesDifferByCase();
// `text` written `count` times.
std::string Repeat(std::string_view text, int count);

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

// True in the Windows build of the suite (doortally_test.exe), for the few
// tests whose premise is POSIX's or whose answer differs there, each saying
// why where it asks.
inline constexpr bool kWindowsBuild = DOORTALLY_WINDOWS_BUILD;

// The test data folder (real drop files and ANSI art, fixtures).
std::string TestDataPath(const std::string& relative);

}  // namespace doortally::testing
