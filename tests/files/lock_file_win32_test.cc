// Locks on Windows: LockFileEx on the whole file, held by an open handle.
// Another handle sees them as another node's lock, in this process and from
// another one (doortally_hold_lock.exe); a change of kind on one handle is
// seen as that kind at once; a wait past the lock's time is error 5.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <string>

#include "files/file.h"
#include "files/run_error.h"
#include "test_files.h"

namespace doortally {
namespace {

using namespace std::chrono_literals;

class LockFileWin32Test : public ::testing::Test {
 protected:
  void SetUp() override { testing::WriteFileBytes(".qtdrlist.dat.lock", std::string(64, '\0')); }
  static File Open() { return File::Open(".qtdrlist.dat.lock", Access::kReadWrite); }

  testing::ScopedTempDir dir_;
};

TEST_F(LockFileWin32Test, AnotherHandlesLocksAreSeenAsAnotherNodes) {
  const File mine = Open();
  const File other = Open();
  mine.Lock(LockMode::kExclusive);
  EXPECT_FALSE(other.TryLock(LockMode::kShared));
  EXPECT_FALSE(other.TryLock(LockMode::kExclusive));
  EXPECT_TRUE(other.MayBeLockedExclusively());
  {
    const testing::ScopedLockTimeout wait(200ms);
    EXPECT_EQ(testing::RunErrorOf([&] { other.Lock(LockMode::kShared); }), kAccessDenied);
  }
  // Shared over exclusive on the one handle: the other may share it at once,
  // never take it whole.
  mine.Lock(LockMode::kShared);
  EXPECT_FALSE(other.MayBeLockedExclusively());
  EXPECT_FALSE(other.TryLock(LockMode::kExclusive));
  EXPECT_TRUE(other.TryLock(LockMode::kShared));
  // Exclusive again, with the other's shared lock in the way.
  EXPECT_FALSE(mine.TryLock(LockMode::kExclusive));
  other.Unlock();
  EXPECT_TRUE(mine.TryLock(LockMode::kExclusive));
  EXPECT_FALSE(other.TryLock(LockMode::kShared));
  mine.Unlock();
  EXPECT_TRUE(other.TryLock(LockMode::kExclusive));
}

TEST_F(LockFileWin32Test, AClosedHandlesLockIsGone) {
  const File other = Open();
  {
    File mine = Open();
    mine.Lock(LockMode::kExclusive);
    ASSERT_FALSE(other.TryLock(LockMode::kShared));
    mine.Close();
  }
  EXPECT_TRUE(other.TryLock(LockMode::kExclusive));
}

// doortally_hold_lock.exe holding the lock for `seconds`, started by
// CreateProcess; true once it says it holds it.
class HoldingProcess {
 public:
  explicit HoldingProcess(int seconds) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return;
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write_end;
    startup.hStdError = write_end;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string command = std::string("\"") + DOORTALLY_HOLD_LOCK + "\" .qtdrlist.dat.lock " +
                          std::to_string(seconds);
    const bool started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process_);
    CloseHandle(write_end);
    if (started) {
      std::string said(4, '\0');
      DWORD got = 0;
      held_ = ReadFile(read_end, said.data(), 4, &got, nullptr) && got == 4 && said == "held";
    }
    CloseHandle(read_end);
  }
  ~HoldingProcess() {
    if (process_.hProcess == nullptr) return;
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
  }
  HoldingProcess(const HoldingProcess&) = delete;
  HoldingProcess& operator=(const HoldingProcess&) = delete;
  bool held() const { return held_; }

 private:
  PROCESS_INFORMATION process_{};
  bool held_ = false;
};

TEST_F(LockFileWin32Test, AnotherProcesssLockIsWaitedForAndPastTheWaitIsErrorFive) {
  const File mine = Open();
  {
    const HoldingProcess holder(2);
    ASSERT_TRUE(holder.held());
    EXPECT_FALSE(mine.TryLock(LockMode::kShared));
    EXPECT_TRUE(mine.MayBeLockedExclusively());
    const testing::ScopedLockTimeout wait(300ms);
    EXPECT_EQ(testing::RunErrorOf([&] { mine.Lock(LockMode::kExclusive); }), kAccessDenied);
  }
  // Its end lets the lock go; a holder that ends within the wait is waited for.
  EXPECT_TRUE(mine.TryLock(LockMode::kExclusive));
  mine.Unlock();
  const HoldingProcess holder(1);
  ASSERT_TRUE(holder.held());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(testing::RunErrorOf([&] { mine.Lock(LockMode::kExclusive); }), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << "had while the other held it";
}

}  // namespace
}  // namespace doortally
