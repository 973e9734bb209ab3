// A disk that fills up: a small tmpfs in a private mount namespace, so that
// nothing outlives the test. Where mounting is not allowed (not root, or no
// namespaces) the tests say so and skip; the file-size limit test of the
// bulletin covers the same error there.
#include <fcntl.h>
#include <gtest/gtest.h>
#if defined(__linux__)
#include <sys/mount.h>
#endif
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "doorlist/door_list_file.h"
#include "files/run_error.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::DoorListBytes;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

using testing::kCannotMount;

// Runs `body` in a child with `size` bytes of tmpfs mounted at a fresh
// directory and made current; the child's exit status comes back.
int InSmallDisk(const std::string& size, const std::function<int()>& body) {
#if defined(__linux__)
  return testing::InPrivateMounts([&] {
    std::filesystem::create_directory("disk");
    if (mount("tmpfs", "disk", "tmpfs", 0, ("size=" + size).c_str()) != 0) return kCannotMount;
    if (chdir("disk") != 0) return kCannotMount;
    return body();
  });
#else
  (void)size;
  (void)body;
  return kCannotMount;  // private mount namespaces are Linux's
#endif
}

TEST(DiskFullTest, ABulletinThatDoesNotFitLeavesTheOldOneAndNoTemporaryFile) {
  testing::ScopedTempDir dir;
  std::vector<std::string> names;
  for (int door = 1; door <= 999; ++door) names.push_back("DOOR " + std::to_string(door));
  const std::string list = DoorListBytes(testing::DoorListWithNames(names));
  const int status = InSmallDisk("80k", [&] {
    // 15 pages of door list, a page each for the template and the old
    // bulletin; the new bulletin of 999 rows needs some 40 KiB more.
    WriteFileBytes("qtdrlist.dat", list);
    WriteFileBytes("qtbull.ans", "000 AAAAAAAAAAAAAAAAAAAAAAAAA TTTTTT DDDDDDDD\r\n");
    std::filesystem::create_directory("node1");
    WriteFileBytes("doors.ans", "THE OLD BULLETIN\r\n");
    const testing::RunResult run = testing::RunDoorTallyBinary({"node1", "1", "doors.ans"});
    if (run.output.find("ERROR :DISK WRITE ERROR: DISK FULL ERROR") == std::string::npos) return 1;
    if (ReadFileBytes("doors.ans") != "THE OLD BULLETIN\r\n") return 2;
    if (testing::ReadDoorList("qtdrlist.dat")[0].TimesPlayed != 1) return 3;  // play kept
    for (const std::string& name : testing::Listing()) {
      if (name.front() == '.') return 4;
    }
    return run.status;
  });
  if (status == kCannotMount) GTEST_SKIP() << "needs a private tmpfs mount (Linux, as root)";
  EXPECT_EQ(status, 101);
}

TEST(DiskFullTest, ADoorListThatDoesNotFitIsNeverLeftHalfMade) {
  testing::ScopedTempDir dir;
  const int status = InSmallDisk("32k", [] {
    const int error = testing::RunErrorOf([] { EnsureDoorList(); });
    if (error != 0 && !testing::Listing().empty()) {
      return 1;  // neither qtdrlist.dat nor its temporary file may stay
    }
    return error;
  });
  if (status == kCannotMount) GTEST_SKIP() << "needs a private tmpfs mount (Linux, as root)";
  EXPECT_EQ(status, 101);
}

}  // namespace
}  // namespace doortally
