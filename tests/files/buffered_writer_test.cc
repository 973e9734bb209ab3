// The bulletin's output buffer: pieces come out whole and in order, small ones
// gathered, and one of 64 KiB or more after everything buffered before it.
#include "files/buffered_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "test_files.h"

namespace doortally {
namespace {

TEST(BufferedWriterTest, PiecesSmallerAndLargerThanTheBufferArriveInOrder) {
  testing::ScopedTempDir dir;
  File file = File::Open("out", Access::kCreate);
  constexpr std::size_t kBuffer = BufferedWriter::kBufferSize;
  std::string expected;
  {
    BufferedWriter writer(file);
    // Each piece counts its own bytes, so a piece cut, doubled or moved shows.
    char piece_mark = 'a';
    const std::size_t sizes[] = {10, kBuffer, 3, kBuffer * 3 + 7, kBuffer - 1, 1, kBuffer};
    for (std::size_t size : sizes) {
      const std::span<char> room = writer.Extend(size);
      ASSERT_EQ(room.size(), size);
      for (std::size_t i = 0; i < size; ++i) {
        room[i] = i % 100 == 0 ? piece_mark : static_cast<char>('0' + i % 10);
        expected += room[i];
      }
      ++piece_mark;
    }
    writer.Flush();
    writer.Flush();  // nothing left: writes nothing more
  }
  file.Close();
  const std::string written = testing::ReadFileBytes("out");
  ASSERT_EQ(written.size(), expected.size());
  const auto [at, unused] = std::mismatch(written.begin(), written.end(), expected.begin());
  EXPECT_EQ(at, written.end()) << "first difference at byte " << (at - written.begin());
}

}  // namespace
}  // namespace doortally
