// The list operations on POSIX: a sparse tail kept as holes and never read
// into memory (st_blocks, getrusage), the tail through a buffer where the
// kernel will not copy it, and the list's mode kept. Windows copies through
// the buffer alone and has no holes or modes that these could see.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "editor/list_operations.h"
#include "editor/list_operations_fixture.h"
#include "files/fault_seam.h"
#include "files/run_error.h"
#include "test_files.h"

namespace doortally {
namespace {

using namespace doortally::testing;

// A list with a gigabyte of holes and a little data past door 999: the holes
// are not read (the memory used stays small) and stay holes in the new list.
TEST_F(ListOperationsTest, ASparseTailIsKeptWithoutBeingReadIntoMemory) {
  constexpr off_t kTail = off_t{1} << 30;
  Start(999);
  const off_t doors = static_cast<off_t>(kRecordCount * kRecordSize);
  {
    std::FILE* list = std::fopen("qtdrlist.dat", "r+b");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(fseeko(list, doors + kTail / 2, SEEK_SET), 0);
    std::fputs("MIDDLE", list);
    ASSERT_EQ(fseeko(list, doors + kTail - 3, SEEK_SET), 0);
    std::fputs("END", list);
    ASSERT_EQ(std::fclose(list), 0);
  }
  struct stat before;
  ASSERT_EQ(stat("qtdrlist.dat", &before), 0);
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  const long peak_before_kib = usage.ru_maxrss;

  InsertDoor(1, table_);

  getrusage(RUSAGE_SELF, &usage);
  EXPECT_LT(usage.ru_maxrss - peak_before_kib, 64 * 1024) << "KiB more at the peak";
  struct stat after;
  ASSERT_EQ(stat("qtdrlist.dat", &after), 0);
  EXPECT_EQ(after.st_size, doors + kTail);
  if (before.st_blocks * 512 < kTail / 16) {  // this file system keeps holes
    EXPECT_LT(after.st_blocks * 512, kTail / 16) << "the holes were written out";
  }
  std::FILE* list = std::fopen("qtdrlist.dat", "rb");
  ASSERT_NE(list, nullptr);
  auto bytes_at = [&](off_t at, std::size_t count) {
    std::string bytes(count, '?');
    fseeko(list, at, SEEK_SET);
    bytes.resize(std::fread(bytes.data(), 1, count, list));
    return bytes;
  };
  EXPECT_EQ(bytes_at(0, kRecordSize), Bytes(BlankDoorRecord()));
  EXPECT_EQ(bytes_at(doors, 4), std::string(4, '\0'));
  EXPECT_EQ(bytes_at(doors + kTail / 2 - 1, 8), std::string(1, '\0') + "MIDDLE" + '\0');
  EXPECT_EQ(bytes_at(doors + kTail - 4, 8), std::string(1, '\0') + "END");
  std::fclose(list);
}

// Where the kernel will not copy between the two files (another file system
// type, an old kernel), the tail goes through a buffer: every refusal of a
// call, in turn, either ends the insert with an error and the list whole, or
// is taken in stride and gives the same bytes as the kernel's copy.
TEST_F(ListOperationsTest, WhereTheKernelWillNotCopyTheTailABufferDoes) {
  const std::string tail = Bytes(PlayedDoor(999)) + "TAIL-FRAGMENT";
  std::vector<DoorRecord> inserted = PlayedList(999);
  inserted.insert(inserted.begin() + 1, BlankDoorRecord());
  inserted.pop_back();
  const std::string old_list = DoorListBytes(PlayedList(999)) + tail;
  const std::string new_list = DoorListBytes(inserted) + tail;
  for (const int refusal : {EXDEV, EINVAL, EOPNOTSUPP}) {
    SCOPED_TRACE("refused with errno " + std::to_string(refusal));
    int taken_in_stride = 0;
    for (long n = 1;; ++n) {
      Start(999);
      WriteFileBytes("qtdrlist.dat", old_list);
      ArmFault(n, refusal);
      const int error = RunErrorOf([&] { InsertDoor(2, table_); });
      const bool hit = Faults().calls >= n;
      ArmFault(0);
      if (!hit) break;
      const std::string list = ReadFileBytes("qtdrlist.dat");
      if (error == 0) {
        ++taken_in_stride;
        EXPECT_TRUE(list == new_list) << "call " << n << ": " << WhereTheyDiffer(list, new_list);
      } else {
        EXPECT_TRUE(list == old_list || list == new_list)  // the close after the move may fail
            << "call " << n << ", error " << error << ": " << WhereTheyDiffer(list, old_list);
      }
      EXPECT_EQ(Listing().size(), 1u) << "call " << n;
    }
    EXPECT_GE(taken_in_stride, 1);
  }
}

TEST_F(ListOperationsTest, MovesKeepPermissionsAndLeaveNoTemporaryFile) {
  Start(999);
  ASSERT_EQ(chmod("qtdrlist.dat", 0640), 0);
  InsertDoor(7, table_);
  DeleteDoor(7, table_);
  struct stat info;
  ASSERT_EQ(stat("qtdrlist.dat", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(testing::Listing(), std::vector<std::string>{"qtdrlist.dat"});
}

}  // namespace
}  // namespace doortally
