// Windows paths through the file layer, as a board's batch names them: a
// drive letter (in either case), backslashes, slashes and both mixed, and
// "." and ".." steps, for a read, for the bulletin's replace and for the
// folder a walk ends at; and a symbolic link on the way, which the Windows
// walk refuses wherever it is (error 5).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "files/atomic_file.h"
#include "files/file.h"
#include "files/lock_file.h"
#include "files/path_walk.h"
#include "files/run_error.h"
#include "test_files.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// `path` with every '\' made '/'.
std::string Slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

class PathWalkWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories("bbs/node1");
    WriteFileBytes("bbs/node1/DOOR.SYS", "THE DROP FILE");
    // The scratch folder as Windows names it: C:\users\...\doortally-test-...
    here_ = std::filesystem::current_path().string();
    ASSERT_GE(here_.size(), 3u);
    ASSERT_EQ(here_.substr(1, 2), ":\\") << here_;
  }

  // The same file by each of the ways a batch may name it.
  std::vector<std::string> NamesOfTheDropFile() const {
    std::string lower_drive = here_;
    lower_drive[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(here_[0])));
    return {here_ + "\\bbs\\node1\\DOOR.SYS",
            Slashed(here_) + "/bbs/node1/DOOR.SYS",
            here_ + "\\bbs/node1\\DOOR.SYS",
            lower_drive + "\\bbs\\node1\\DOOR.SYS",
            here_ + "\\bbs\\.\\node1\\..\\node1\\DOOR.SYS",
            "bbs\\node1\\DOOR.SYS",
            ".\\bbs\\node1\\DOOR.SYS"};
  }

  testing::ScopedTempDir dir_;
  std::string here_;
};

TEST_F(PathWalkWin32Test, EveryWayOfNamingAFileOpensIt) {
  for (const std::string& path : NamesOfTheDropFile()) {
    const std::optional<File> plain = OpenPlainFile(path, Access::kRead);
    ASSERT_TRUE(plain.has_value()) << path;
    std::string bytes(32, '\0');
    bytes.resize(plain->ReadAt(0, bytes.data(), bytes.size()));
    EXPECT_EQ(bytes, "THE DROP FILE") << path;
    EXPECT_TRUE(StatPath(path).has_value()) << path;
  }
}

TEST_F(PathWalkWin32Test, AFolderIsReachedByItsDrivePathAndAMissingOneIsNot) {
  for (const std::string& path : {here_ + "\\bbs\\node1", Slashed(here_) + "/bbs/node1/",
                                  here_.substr(0, 3), here_ + "\\bbs\\node1\\..\\node1"}) {
    EXPECT_TRUE(WalkToFolder(path).has_value()) << path;
  }
  EXPECT_FALSE(WalkToFolder(here_ + "\\bbs\\node2").has_value());
  EXPECT_FALSE(OpenPlainFile(here_ + "\\bbs\\node2\\DOOR.SYS", Access::kRead).has_value());
  EXPECT_EQ(
      testing::RunErrorOf([&] { File::Open(here_ + "\\bbs\\node2\\DOOR.SYS", Access::kRead); }),
      kPathNotFound);
}

TEST_F(PathWalkWin32Test, ABulletinNamedByItsDrivePathIsMadeAndReplacedThere) {
  const std::string bulletin = here_ + "\\bbs\\DOORS.ANS";
  for (const std::string bytes : {"FIRST", "SECOND"}) {
    const LockFile lock = LockFile::Beside(FollowLinks(bulletin), kLockSuffix);
    lock.Lock(LockMode::kExclusive);
    AtomicFile replacement(bulletin, lock);
    replacement.file().Write(bytes.data(), bytes.size());
    replacement.Commit();
    EXPECT_EQ(ReadFileBytes("bbs/DOORS.ANS"), bytes);
  }
  EXPECT_EQ(testing::Listing("bbs"), (std::vector<std::string>{"DOORS.ANS", "node1"}));
}

TEST_F(PathWalkWin32Test, ASymbolicLinkOnTheWayIsErrorFive) {
  const std::wstring link = std::filesystem::path(here_ + "\\linked").wstring();
  const std::wstring target = std::filesystem::path(here_ + "\\bbs").wstring();
  if (!CreateSymbolicLinkW(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY)) {
    GTEST_SKIP() << "no symbolic link could be made here (error " << GetLastError() << ")";
  }
  const DWORD attributes = GetFileAttributesW(link.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    GTEST_SKIP() << "this system shows the link as a plain folder, no reparse point (Wine does)";
  }
  EXPECT_EQ(testing::RunErrorOf(
                [&] { OpenPlainFile(here_ + "\\linked\\node1\\DOOR.SYS", Access::kRead); }),
            kAccessDenied);
  EXPECT_EQ(testing::RunErrorOf([&] { WalkToFolder("linked\\node1"); }), kAccessDenied);
}

}  // namespace
}  // namespace doortally
