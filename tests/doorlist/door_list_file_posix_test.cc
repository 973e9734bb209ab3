// The door list on POSIX: a new one's mode under the umask, the mode kept
// by a replace, and a batch that waits for the lock of another process
// (forked) while that one replaces or removes the list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "doorlist/door_list_file.h"
#include "files/run_error.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::DoorListBytes;
using testing::DoorListWithNames;
using testing::ScopedTempDir;
using testing::WriteFileBytes;

TEST(DoorListFileTest, NewListHonoursTheUmask) {
  for (const auto& [mask, mode] : testing::kUmaskModes) {
    ScopedTempDir dir;
    const mode_t previous = umask(mask);
    EnsureDoorList();
    umask(previous);
    struct stat info;
    ASSERT_EQ(stat("qtdrlist.dat", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << "umask " << std::oct << mask;
  }
}

TEST(DoorListFileTest, WritesLandInPlaceAndReplaceKeepsPermissionBits) {
  ScopedTempDir dir;
  WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames({"A"})));
  chmod("qtdrlist.dat", 0604);
  {
    DoorListFile list = OpenDoorList(LockMode::kExclusive);
    DoorRecord record = list.ReadDoorRecord(0);
    record.TimesPlayed = 9;
    list.WriteDoorRecord(998, record);
    list.CloseDoorList();
  }
  EXPECT_EQ(testing::ReadDoorList("qtdrlist.dat")[998].TimesPlayed, 9);
  {
    DoorListFile list = OpenDoorList(LockMode::kExclusive);
    list.ReplaceDoorRecords(DoorListWithNames({"NEW"}));
    list.CloseDoorList();
  }
  EXPECT_EQ(testing::ReadDoorList("qtdrlist.dat")[0].DoorName.view(), "NEW");
  struct stat info;
  ASSERT_EQ(stat("qtdrlist.dat", &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0604u);
  EXPECT_EQ(testing::Listing(), std::vector<std::string>{"qtdrlist.dat"});
}

// Another process takes the exclusive lock, then, while we wait for it, does
// `change` to the door list and lets go; `wait_and_check` runs meanwhile.
// The child's pause gives the parent time to block on the lock.
template <typename Change, typename Check>
void WhileAnotherHolderChangesTheList(Change change, Check wait_and_check) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    DoorListFile list = OpenDoorList(LockMode::kExclusive);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    usleep(200 * 1000);
    change(list);
    _exit(0);
  }
  char byte;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  wait_and_check();
  int status;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  close(ready[0]);
  close(ready[1]);
}

// Our batch must end up on the new file, not on the one it first opened.
TEST(DoorListFileTest, ABatchWaitingForTheLockFollowsAReplacedList) {
  ScopedTempDir dir;
  WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames({"OLD"})));
  WhileAnotherHolderChangesTheList(
      [](DoorListFile& list) { list.ReplaceDoorRecords(DoorListWithNames({"NEW"})); },
      [] {
        DoorListFile list = OpenDoorList(LockMode::kExclusive);
        EXPECT_EQ(list.ReadDoorRecord(0).DoorName.view(), "NEW");
      });
}

TEST(DoorListFileTest, ABatchWaitingForTheLockOfARemovedListEndsWithErrorTwo) {
  ScopedTempDir dir;
  WriteFileBytes("qtdrlist.dat", DoorListBytes(DoorListWithNames({"OLD"})));
  WhileAnotherHolderChangesTheList(
      [](const DoorListFile&) { unlink("qtdrlist.dat"); },
      [] {
        EXPECT_EQ(testing::RunErrorOf([] { OpenDoorList(LockMode::kShared); }), kFileNotFound);
      });
}

}  // namespace
}  // namespace doortally
