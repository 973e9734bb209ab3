// The replace on Windows while another program holds the target open: one
// that lets others delete it (as every open of DoorTally's own does) stops
// nothing where the system renames as POSIX does; one that does not, or
// any where the system does not, holds the move up, which is tried again
// for the lock's wait and then ends with error 5, the old file kept. A
// read-only target is error 5 too.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/atomic_file.h"
#include "files/lock_file.h"
#include "files/run_error.h"
#include "test_files.h"

namespace doortally {
namespace {

using namespace std::chrono_literals;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

// Another program's open of `path` for reading, sharing what `share` says.
class OtherProgramsOpen {
 public:
  OtherProgramsOpen(const std::string& path, DWORD share)
      : handle_(CreateFileA(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OtherProgramsOpen() { Close(); }
  OtherProgramsOpen(const OtherProgramsOpen&) = delete;
  OtherProgramsOpen& operator=(const OtherProgramsOpen&) = delete;

  bool is_open() const { return handle_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (is_open()) CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }
  // What it reads from the start of the file it has open.
  std::string Bytes() const {
    std::string bytes(4096, '\0');
    DWORD got = 0;
    OVERLAPPED at{};
    if (!ReadFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &got, &at)) got = 0;
    bytes.resize(got);
    return bytes;
  }

 private:
  HANDLE handle_;
};

void Replace(const std::string& target, const std::string& bytes) {
  const LockFile lock = LockFile::Beside(FollowLinks(target), kLockSuffix);
  lock.Lock(LockMode::kExclusive);
  AtomicFile replacement(target, lock);
  replacement.file().Write(bytes.data(), bytes.size());
  replacement.Commit();
}

// True where the system renames a file over one that others hold open with
// delete sharing, as POSIX renames (Windows 10 and later, on NTFS); Wine,
// older systems and FAT drives refuse it.
bool RenamesOverOpenFiles() {
  WriteFileBytes("probe.from", "");
  WriteFileBytes("probe.to", "");
  const HANDLE from = CreateFileA("probe.from", DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const HANDLE to = CreateFileA("probe.to", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const std::wstring name = L"probe.to";
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  const DWORD flags = FILE_RENAME_FLAG_POSIX_SEMANTICS | FILE_RENAME_FLAG_REPLACE_IF_EXISTS;
  std::memcpy(buffer.data(), &flags, sizeof flags);  // in the place of ReplaceIfExists
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, name.data(), info->FileNameLength);
  constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
  const bool renamed = SetFileInformationByHandle(from, kFileRenameInfoEx, info,
                                                  static_cast<DWORD>(buffer.size())) != 0;
  CloseHandle(from);
  CloseHandle(to);
  DeleteFileA("probe.from");
  DeleteFileA("probe.to");
  return renamed;
}

TEST(AtomicFileWin32Test, AnOpenThatLetsOthersDeleteIsReplacedAtOnceWhereTheSystemRenamesOverIt) {
  testing::ScopedTempDir dir;
  const bool at_once = RenamesOverOpenFiles();
  WriteFileBytes("doors.ans", "OLD BULLETIN");
  OtherProgramsOpen reader("doors.ans", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  ASSERT_TRUE(reader.is_open());
  if (at_once) {
    const testing::ScopedLockTimeout no_wait(0ms);
    EXPECT_EQ(testing::RunErrorOf([] { Replace("doors.ans", "NEW BULLETIN"); }), 0);
    EXPECT_EQ(reader.Bytes(), "OLD BULLETIN");  // the open file is the old one still
  } else {
    // Elsewhere the move waits for the open to end, as for one without
    // delete sharing.
    const testing::ScopedLockTimeout wait(10s);
    std::thread closer([&] {
      std::this_thread::sleep_for(300ms);
      reader.Close();
    });
    EXPECT_EQ(testing::RunErrorOf([] { Replace("doors.ans", "NEW BULLETIN"); }), 0);
    closer.join();
  }
  EXPECT_EQ(ReadFileBytes("doors.ans"), "NEW BULLETIN");
  EXPECT_EQ(testing::Listing(), std::vector<std::string>{"doors.ans"});
}

TEST(AtomicFileWin32Test, AnOpenWithoutDeleteSharingIsWaitedForThenErrorFiveKeepsTheOldFile) {
  testing::ScopedTempDir dir;
  WriteFileBytes("doors.ans", "OLD BULLETIN");
  const OtherProgramsOpen viewer("doors.ans", FILE_SHARE_READ);
  ASSERT_TRUE(viewer.is_open());
  const testing::ScopedLockTimeout wait(300ms);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(testing::RunErrorOf([] { Replace("doors.ans", "NEW BULLETIN"); }), kAccessDenied);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "gave up before the wait";
  EXPECT_EQ(ReadFileBytes("doors.ans"), "OLD BULLETIN");
  EXPECT_EQ(testing::Listing(), std::vector<std::string>{"doors.ans"}) << "a temporary file stayed";
}

TEST(AtomicFileWin32Test, AnOpenWithoutDeleteSharingThatEndsWithinTheWaitIsWaitedOut) {
  testing::ScopedTempDir dir;
  WriteFileBytes("doors.ans", "OLD BULLETIN");
  OtherProgramsOpen viewer("doors.ans", FILE_SHARE_READ);
  ASSERT_TRUE(viewer.is_open());
  const testing::ScopedLockTimeout wait(10s);
  std::thread closer([&] {
    std::this_thread::sleep_for(300ms);
    viewer.Close();
  });
  EXPECT_EQ(testing::RunErrorOf([] { Replace("doors.ans", "NEW BULLETIN"); }), 0);
  closer.join();
  EXPECT_EQ(ReadFileBytes("doors.ans"), "NEW BULLETIN");
  EXPECT_EQ(testing::Listing(), std::vector<std::string>{"doors.ans"});
}

TEST(AtomicFileWin32Test, AReadOnlyTargetIsErrorFiveAndStaysAsItWas) {
  testing::ScopedTempDir dir;
  WriteFileBytes("doors.ans", "OLD BULLETIN");
  ASSERT_TRUE(SetFileAttributesA("doors.ans", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(testing::RunErrorOf([] { Replace("doors.ans", "NEW BULLETIN"); }), kAccessDenied);
  EXPECT_EQ(ReadFileBytes("doors.ans"), "OLD BULLETIN");
  EXPECT_EQ(testing::Listing(), std::vector<std::string>{"doors.ans"});
}

}  // namespace
}  // namespace doortally
