/*
 * Each test writes bytes to a scratch file and checks the lines LineReader cuts from it, where CR,
 * LF or the pair CR LF ends a line and the first Ctrl-Z ends the text.
 */
#include "files/line_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_files.h"

namespace doortally {
namespace {

// AtEnd is asked before each ReadLine, because a read at the end returns an empty line that would
// pass for a blank one.
std::vector<std::string> AllLines(const std::string& bytes) {
  testing::WriteFileBytes("text", bytes);
  LineReader reader(File::Open("text", Access::kRead));
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  return lines;
}

TEST(LineReaderTest, LineEndsAndCtrlZ) {
  testing::ScopedTempDir dir;
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
  };
  // A line end closes its line and opens no other: "A\nB\n" is two lines, not three.
  const Case cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\nB\n", {"A", "B"}},
      {"A\rB\r", {"A", "B"}},
      {"A\r\n\r\nB", {"A", "", "B"}},
      {"A\n\rB", {"A", "", "B"}},  // LF then CR: two line ends
      {"A\r\nB\x1AJUNK\r\nMORE", {"A", "B"}},
      {"\x1A\r\nA", {}},
      {"A\r\n\x1A", {"A"}},
      {"ESC\x1B[0m", {"ESC\x1B[0m"}},  // an unterminated last line
  };
  for (const Case& c : cases) EXPECT_EQ(AllLines(c.bytes), c.lines) << c.bytes;
}

TEST(LineReaderTest, LongLinesAndLineEndsAcrossBlocks) {
  testing::ScopedTempDir dir;
  const std::string long_line(LineReader::kBlockSize * 2 + 17, 'x');
  EXPECT_EQ(AllLines(long_line + "\r\nB"), (std::vector<std::string>{long_line, "B"}));
  // The CR ends one block and its LF starts the next.
  const std::string first(LineReader::kBlockSize - 1, 'y');
  // Were the CR forgotten at the block's edge, its LF would count as a second line end and put an
  // empty line before B.
  EXPECT_EQ(AllLines(first + "\r\nB\r\n"), (std::vector<std::string>{first, "B"}));
}

TEST(LineReaderTest, ATextEndsAtCtrlZWithinABlockOrPastOne) {
  testing::ScopedTempDir dir;
  // The Ctrl-Z falls at offset 18 (4 + 10 + 2 + 2), then at kBlockSize + 18.
  for (const std::size_t size : {std::size_t{10}, LineReader::kBlockSize + 10}) {
    const std::string bytes = "H1\r\n" + std::string(size, 'r') + "\r\nF1\x1A" + "SAUCE";
    testing::WriteFileBytes("template", bytes);
    LineReader reader(File::Open("template", Access::kRead));
    EXPECT_EQ(reader.ReadLine(), "H1");
    EXPECT_EQ(reader.ReadLine().size(), size);
    EXPECT_EQ(reader.ReadLine(), "F1");
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reader.ReadLine(), "");  // reading at the end: an empty line
  }
}

}  // namespace
}  // namespace doortally
