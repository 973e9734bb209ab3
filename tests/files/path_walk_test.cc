// The rule for links in folders that other accounts may write, at each step
// of a path and for each way a path is used: followed when the link is ours
// or the folder owner's, refused (error 5) when another's, and followed as
// ever in a folder that only its owner may write.
#include "files/path_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/file.h"
#include "files/run_error.h"
#include "play/drop_file.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::RunErrorOf;
using testing::WriteFileBytes;

using testing::kBoardGroup;
using testing::kNode;

void MakeFolder(const std::string& path, uid_t owner, mode_t mode) {
  std::filesystem::create_directory(path);
  ASSERT_EQ(chown(path.c_str(), owner, kBoardGroup), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

void MakeLink(const std::string& target, const std::string& link, uid_t owner) {
  std::filesystem::create_symlink(target, link);
  ASSERT_EQ(lchown(link.c_str(), owner, kBoardGroup), 0) << link;
}

class PathWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "links of another account take root to make";
  }
};

TEST_F(PathWalkTest, ALinkIsFollowedWhenItsFolderIsUnsharedOrItIsOursOrTheFolderOwners) {
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t link_owner;
    bool followed;
  };
  const std::vector<Case> cases = {
      {"our own link in a folder open to all", 0777, kNode, 0, true},
      {"the folder owner's link in a folder its group may write", 0775, kNode, kNode, true},
      {"another's link in a folder its group may write", 0775, 0, kNode, false},
      {"another's link in a folder the others may write", 0757, 0, kNode, false},
      {"another's link in a sticky folder open to all", 01777, 0, kNode, false},
      {"another's link in a set-group-ID group folder", 02775, 0, kNode, false},
      {"another's link in a folder only its owner may write", 0755, 0, kNode, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir dir;
    WriteFileBytes("target", "x");
    MakeFolder("shared", c.folder_owner, c.folder_mode);
    MakeLink(dir.path() + "/target", "shared/link", c.link_owner);
    ResolvedPath resolved;
    EXPECT_EQ(RunErrorOf([&] { resolved = FollowLinks("shared/link"); }),
              c.followed ? 0 : kAccessDenied);
    if (c.followed) {
      EXPECT_EQ(resolved.path, dir.path() + "/target");
    }
  }
}

// Any ACL entry that grants write to the folder raises its mask, which is
// what the group bits show, so the folder counts as shared with no ACL read.
TEST_F(PathWalkTest, AnAclEntryThatGrantsWriteMakesTheFolderShared) {
  if (std::system("command -v setfacl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setfacl";
  for (const std::string entry : {"u:4002:rwx", "g:4200:rwx"}) {
    SCOPED_TRACE(entry);
    testing::ScopedTempDir dir;
    WriteFileBytes("target", "x");
    MakeFolder("shared", 0, 0755);
    MakeLink(dir.path() + "/target", "shared/link", kNode);
    ASSERT_EQ(RunErrorOf([] { FollowLinks("shared/link"); }), 0);  // unshared so far
    if (std::system(("setfacl -m " + entry + " shared 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "this file system takes no ACLs";
    }
    EXPECT_EQ(RunErrorOf([] { FollowLinks("shared/link"); }), kAccessDenied);
  }
}

// Every step is judged: a link to a folder on the way, a link met inside
// another link's target, and the folder a ".." leads back to.
TEST_F(PathWalkTest, EveryStepOfAPathIsJudged) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string path;
    int error;
    std::string resolved;  // when followed
  };
  const std::vector<Case> cases = {
      {"another's link to a folder on the way", [] { MakeLink("../private", "shared/dir", kNode); },
       "shared/dir/keep.txt", kAccessDenied, ""},
      {"our own link to a folder on the way", [] { MakeLink("../private", "shared/dir", 0); },
       "shared/dir/keep.txt", 0, "private/keep.txt"},
      {"another's link inside the target of our own",
       [] {
         MakeLink("../shared/next", "mine/first", 0);
         MakeLink("../private/keep.txt", "shared/next", kNode);
       },
       "mine/first", kAccessDenied, ""},
      {"our own links on, back out of the folder by ..",
       [] {
         MakeLink("../private", "shared/dir", 0);
         MakeLink("../shared/dir/../private/keep.txt", "mine/first", 0);
       },
       "mine/first", 0, "private/keep.txt"},
      {"a loop of our own links",
       [] {
         MakeLink("b", "shared/a", 0);
         MakeLink("a", "shared/b", 0);
       },
       "shared/a", kPathNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir dir;
    MakeFolder("shared", 0, 02775);
    MakeFolder("mine", 0, 0755);
    MakeFolder("private", 0, 0700);
    WriteFileBytes("private/keep.txt", "keep");
    c.arrange();
    ResolvedPath resolved;
    EXPECT_EQ(RunErrorOf([&] { resolved = FollowLinks(c.path); }), c.error);
    if (c.error == 0) {
      EXPECT_EQ(resolved.path, c.resolved);
    }
  }
}

// The lookups of the door list, the template and the drop file refuse
// another's link as the path of the bulletin does, in every letter case.
TEST_F(PathWalkTest, LookupsAndOpensOfBoardFilesRefuseAnothersLink) {
  struct Case {
    const char* what;
    std::function<void()> use;
  };
  const std::vector<Case> cases = {
      {"the door list opened", [] { OpenIgnoringCase(".", "qtdrlist.dat", Access::kReadWrite); }},
      {"the door list looked up", [] { FindPlainFile(".", "qtdrlist.dat"); }},
      {"the template in another letter case",
       [] { OpenIgnoringCase(".", "QTBULL.ANS", Access::kRead); }},
      {"the state of the door list", [] { StatPath("qtdrlist.dat"); }},
      {"the drop file", [] { ReadDoorSysUser("node1"); }},
      {"the drop file in another letter case", [] { ReadDoorSysUser("node2"); }},
      {"the node folder", [] { ReadDoorSysUser("node3"); }},
  };
  testing::ScopedTempDir dir;
  MakeFolder("board", 0, 02775);
  std::filesystem::current_path("board");
  WriteFileBytes("../elsewhere.dat", "not the board's");
  for (const char* name : {"qtdrlist.dat", "qtbull.ans"}) MakeLink("../elsewhere.dat", name, kNode);
  MakeFolder("node1", 0, 02775);
  MakeLink("../../elsewhere.dat", "node1/DOOR.SYS", kNode);
  MakeFolder("node2", 0, 02775);
  MakeLink("../../elsewhere.dat", "node2/door32.sys", kNode);
  MakeLink("..", "node3", kNode);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RunErrorOf(c.use), kAccessDenied);
  }
  // The same links, once they are the folder owner's, are followed.
  for (const char* link : {"qtdrlist.dat", "qtbull.ans", "node1/DOOR.SYS"}) {
    ASSERT_EQ(lchown(link, 0, kBoardGroup), 0);
  }
  EXPECT_EQ(OpenIgnoringCase(".", "QTBULL.ANS", Access::kRead).Size(), 15u);
  EXPECT_EQ(RunErrorOf([] { ReadDoorSysUser("node1"); }), 0);
}

// A folder reached is held: a link put in its place afterwards, or in
// place of a folder on the way, is never used by the steps after it.
TEST_F(PathWalkTest, AFolderReachedIsHeldWhateverIsPutInItsPlace) {
  testing::ScopedTempDir dir;
  MakeFolder("shared", 0, 02775);
  MakeFolder("shared/board", 0, 0755);
  WriteFileBytes("shared/board/qtbull.ans", "the board's");
  MakeFolder("private", 0, 0700);
  WriteFileBytes("private/qtbull.ans", "private");
  std::optional<WalkedFolder> board = WalkToFolder("shared/board");
  ASSERT_TRUE(board);
  std::filesystem::rename("shared/board", "shared/moved");
  MakeLink("../private", "shared/board", kNode);
  std::optional<File> opened = OpenPlainFileIn(*board, "qtbull.ans", Access::kRead);
  ASSERT_TRUE(opened);
  char bytes[32];
  EXPECT_EQ(std::string(bytes, opened->Read(bytes, sizeof bytes)), "the board's");
  EXPECT_EQ(RunErrorOf([] { WalkToFolder("shared/board"); }), kAccessDenied);
}

}  // namespace
}  // namespace doortally
