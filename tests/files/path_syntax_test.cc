// The path syntax of each platform, tested on every build: the Windows form
// (backslashes, drive letters, shares) is plain text handling, so it is
// tested here as well as under Wine.
#include "files/path_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace doortally {
namespace {

// One path and what the four functions must say of it. `root` counts the leading characters that
// belong to the root, 0 when the path has none; `directory` is "." when the path has no folder
// part.
struct SplitCase {
  std::string_view path;
  std::string_view directory;
  std::string_view base;
  std::size_t root;
  bool absolute;
};

TEST(PathSyntaxTest, WindowsPathsSplitAtEitherSeparatorAndKeepTheirRoot) {
  const SplitCase cases[] = {
      {R"(C:\BBS\NODE1)", R"(C:\BBS)", "NODE1", 3, true},
      {R"(C:\BBS\NODE1\)", R"(C:\BBS\NODE1)", "", 3, true},
      {R"(C:\DOOR.SYS)", R"(C:\)", "DOOR.SYS", 3, true},
      {"C:/BBS/qtbull.ans", "C:/BBS", "qtbull.ans", 3, true},
      {R"(node1\DOOR.SYS)", "node1", "DOOR.SYS", 0, false},
      {"node1/DOOR.SYS", "node1", "DOOR.SYS", 0, false},
      {R"(C:DOOR.SYS)", "C:", "DOOR.SYS", 2, false},  // drive C's own current folder
      {R"(\BBS\x.ans)", R"(\BBS)", "x.ans", 1, true},
      {R"(\\host\share\BBS\x.ans)", R"(\\host\share\BBS)", "x.ans", 13, true},
      {R"(\\host\share\x.ans)", R"(\\host\share\)", "x.ans", 13, true},
      {R"(C:\)", R"(C:\)", "", 3, true},
      {"x.ans", ".", "x.ans", 0, false},
      {"1:x", ".", "1:x", 0, false},  // no drive letter
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path, kWindowsPaths), c.directory) << c.path;
    EXPECT_EQ(BasePart(c.path, kWindowsPaths), c.base) << c.path;
    EXPECT_EQ(RootLength(c.path, kWindowsPaths), c.root) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path, kWindowsPaths), c.absolute) << c.path;
  }
}

TEST(PathSyntaxTest, PosixPathsTakeNeitherBackslashNorDrive) {
  // Only the last separator is cut, so a//b leaves a/ as its directory.
  const SplitCase cases[] = {
      {"/srv/bbs/node1", "/srv/bbs", "node1", 1, true},
      {"/x", "/", "x", 1, true},
      {"/", "/", "", 1, true},
      {"a//b", "a/", "b", 0, false},
      {R"(C:\BBS\NODE1)", ".", R"(C:\BBS\NODE1)", 0, false},  // one name on POSIX
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path, kPosixPaths), c.directory) << c.path;
    EXPECT_EQ(BasePart(c.path, kPosixPaths), c.base) << c.path;
    EXPECT_EQ(RootLength(c.path, kPosixPaths), c.root) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path, kPosixPaths), c.absolute) << c.path;
  }
}

TEST(PathSyntaxTest, AStepJoinsWithThePlatformsSeparatorOnlyWhereOneIsMissing) {
  const struct {
    std::string_view dir;
    const PathSyntax& syntax;
    std::string_view joined;
  } cases[] = {
      {R"(C:\BBS\NODE1)", kWindowsPaths, R"(C:\BBS\NODE1\DOOR.SYS)"},
      {R"(C:\)", kWindowsPaths, R"(C:\DOOR.SYS)"},
      {"C:", kWindowsPaths, "C:DOOR.SYS"},
      {"C:/BBS/", kWindowsPaths, "C:/BBS/DOOR.SYS"},
      {"/srv/bbs", kPosixPaths, "/srv/bbs/DOOR.SYS"},
      {"/", kPosixPaths, "/DOOR.SYS"},
  };
  for (const auto& c : cases) {
    // AppendStep changes its string in place, so each case starts from a copy. The bare C: gets no
    // separator, because C:\DOOR.SYS would name the drive's root instead of its current folder.
    std::string path(c.dir);
    AppendStep(path, "DOOR.SYS", c.syntax);
    EXPECT_EQ(path, c.joined);
  }
}

}  // namespace
}  // namespace doortally
