// Copying a file's tail to the same offsets or to others (a trimmed history
// starts at 0), in the kernel or, where it will not copy, through a buffer.
#include "files/copy_tail.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "files/fault_seam.h"
#include "files/file.h"
#include "test_files.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

TEST(CopyTailTest, TheTailLandsWhereAskedInTheKernelOrThroughABuffer) {
  testing::ScopedTempDir dir;
  // Data, a hole of a megabyte, and data again.
  WriteFileBytes("from", "0123456789");
  {
    const File from = File::Open("from", Access::kReadWrite);
    from.WriteAt(1 << 20, "TAIL", 4);
  }
  const std::string source = ReadFileBytes("from");
  struct Row {
    std::uint64_t offset;
    std::uint64_t to_offset;
  };
  for (const Row row : {Row{0, 0}, Row{4, 4}, Row{4, 0}, Row{(1 << 20) + 1, 0}, Row{3, 100}}) {
    const std::string expected =
        std::string(row.to_offset, '\0') + source.substr(static_cast<std::size_t>(row.offset));
    // No fault, then each call in turn refused as a kernel that will not
    // copy between these files refuses it: the buffer takes over.
    int buffered = 0;
    for (long fail_at = 0;; ++fail_at) {
      WriteFileBytes("to", "");
      const File from = File::Open("from", Access::kRead);
      const File to = File::Open("to", Access::kReadWrite);
      ArmFault(fail_at, EXDEV);
      const int error = testing::RunErrorOf([&] { CopyTail(from, row.offset, to, row.to_offset); });
      const bool hit = fail_at > 0 && Faults().calls >= fail_at;
      ArmFault(0);
      if (fail_at > 0 && !hit) break;
      if (error != 0) continue;  // a call with no way around EXDEV
      if (fail_at > 0) ++buffered;
      EXPECT_EQ(ReadFileBytes("to"), expected)
          << "from " << row.offset << " to " << row.to_offset << ", call " << fail_at;
    }
    // Windows copies through the buffer alone: a refused call there is an
    // error, with nothing to take over.
    if (!testing::kWindowsBuild) {
      EXPECT_GE(buffered, 1) << "from " << row.offset << " to " << row.to_offset;
    }
  }
}

}  // namespace
}  // namespace doortally
