// The bulletin builder on POSIX: the bulletin's mode kept, or 0666 less the
// umask for a new one, and symbolic links followed to the file they name.
// Windows has no modes to keep and refuses links (its walk's rule).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "bulletin/bulletin_builder.h"
#include "bulletin/bulletin_builder_fixture.h"
#include "files/run_error.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::BulletinBuilderTest;
using testing::kBanner;
using testing::kBulletin;
using testing::kClosingLine;
using testing::kRow;
using testing::Lines;
using testing::Names;
using testing::ReadFileBytes;
using testing::Row;
using testing::WriteFileBytes;

TEST_F(BulletinBuilderTest, ExistingBulletinKeepsItsModeAndANewOneFollowsTheUmask) {
  WriteFileBytes("qtbull.ans", Lines({kRow}));
  WriteFileBytes(kBulletin, "old");
  chmod(kBulletin.c_str(), 0604);
  BuildBulletin(kBulletin, kBanner);
  struct stat info;
  ASSERT_EQ(stat(kBulletin.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0604u);

  // A new one takes 0666 less the umask, so a group may share it.
  for (const auto& [mask, mode] : testing::kUmaskModes) {
    std::filesystem::remove("new.ans");
    const mode_t previous = umask(mask);
    BuildBulletin("new.ans", kBanner);
    umask(previous);
    ASSERT_EQ(stat("new.ans", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << "umask " << std::oct << mask;
  }
}

TEST_F(BulletinBuilderTest, SymbolicLinkStaysAndItsTargetIsReplaced) {
  UseDoors(Names(1));
  std::filesystem::create_directory("www");
  WriteFileBytes("www/doors.ans", "old");
  std::filesystem::create_symlink("www/doors.ans", kBulletin);
  Build(Lines({kRow}));
  EXPECT_TRUE(std::filesystem::is_symlink(kBulletin));
  EXPECT_EQ(ReadFileBytes("www/doors.ans"), Lines({Row(1, "DOOR 1"), ""}) + kClosingLine);
  // A relative target is taken from the link's own folder (here of one
  // letter), not the current one.
  std::filesystem::create_directory("o");
  std::filesystem::create_symlink("../www/doors.ans", "o/bull.ans");
  WriteFileBytes("www/doors.ans", "old");
  BuildBulletin("o/bull.ans", kBanner);
  EXPECT_TRUE(std::filesystem::is_symlink("o/bull.ans"));
  EXPECT_EQ(ReadFileBytes("www/doors.ans"), Lines({Row(1, "DOOR 1"), ""}) + kClosingLine);
}

// A chain of 39 links is followed to the file at its end; two links that name
// each other are a path that leads nowhere (error 3), and nothing is left.
TEST_F(BulletinBuilderTest, ChainsOfLinksAreFollowedAndALoopIsPathNotFound) {
  UseDoors(Names(1));
  WriteFileBytes("target.ans", "old");
  std::string next = "target.ans";
  for (int link = 1; link < 39; ++link) {
    const std::string name = "link" + std::to_string(link);
    std::filesystem::create_symlink(next, name);
    next = name;
  }
  std::filesystem::create_symlink(next, kBulletin);
  Build(Lines({kRow}));
  EXPECT_EQ(ReadFileBytes("target.ans"), Lines({Row(1, "DOOR 1"), ""}) + kClosingLine);
  EXPECT_TRUE(std::filesystem::is_symlink(kBulletin));

  std::filesystem::remove(kBulletin);
  std::filesystem::create_symlink("loop.ans", kBulletin);
  std::filesystem::create_symlink(kBulletin, "loop.ans");
  ExpectError(kPathNotFound);
  for (const std::string& name : testing::Listing()) EXPECT_NE(name.front(), '.') << name;
}

}  // namespace
}  // namespace doortally
