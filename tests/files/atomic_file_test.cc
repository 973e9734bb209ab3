// Replacing a file on a board shared by several accounts: the new file keeps
// the old one's owner, group, mode and ACL, less anything that would let it
// run, and no temporary file outlives its writer. Links in shared folders are
// followed only as the kernel would.
#include "files/atomic_file.h"

#include <acl/libacl.h>
#include <gtest/gtest.h>
#include <sys/acl.h>
#if defined(__linux__)
#include <sys/mount.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/fault_seam.h"
#include "files/run_error.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::Listing;
using testing::ReadFileBytes;
using testing::RunErrorOf;
using testing::WriteFileBytes;

using testing::kBoardGroup;
using testing::kNode;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

// The lock file of the writers of `target`, as they hold it.
LockFile WritersLock(const std::string& target) {
  LockFile lock = LockFile::Beside(FollowLinks(target), kLockSuffix);
  lock.Lock(LockMode::kExclusive);
  return lock;
}

void Replace(const std::string& target, const std::string& bytes) {
  const LockFile lock = WritersLock(target);
  AtomicFile replacement(target, lock);
  replacement.file().Write(bytes.data(), bytes.size());
  replacement.Commit();
}

TEST(AtomicFileTest, AReplacedFileKeepsItsOwnerGroupAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another owner takes root";
  testing::ScopedTempDir dir;
  WriteFileBytes("doors.ans", "old");
  ASSERT_EQ(chown("doors.ans", kNode, kBoardGroup), 0);
  ASSERT_EQ(chmod("doors.ans", 0640), 0);
  Replace("doors.ans", "new");
  const struct stat after = StatOf("doors.ans");
  EXPECT_EQ(ReadFileBytes("doors.ans"), "new");
  EXPECT_EQ(after.st_uid, kNode);
  EXPECT_EQ(after.st_gid, kBoardGroup);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// A node that owns the file may mark it executable, set-ID or sticky; the
// file another node's run puts in its place is none of these.
TEST(AtomicFileTest, AReplacedFileKeepsOnlyTheReadAndWriteBits) {
  const std::pair<mode_t, mode_t> cases[] = {{06775, 0664}, {04755, 0644}, {01777, 0666},
                                             {0755, 0644},  {0640, 0640},  {0400, 0400}};
  for (const auto& [before, after] : cases) {
    SCOPED_TRACE(::testing::Message() << std::oct << before);
    testing::ScopedTempDir dir;
    WriteFileBytes("doors.ans", "old");
    ASSERT_EQ(chmod("doors.ans", before), 0);
    Replace("doors.ans", "new");
    EXPECT_EQ(ReadFileBytes("doors.ans"), "new");
    EXPECT_EQ(StatOf("doors.ans").st_mode & 07777, after);
  }
}

// The ACL of `path` as text, abbreviated, with numeric ids.
std::string AclOf(const std::string& path) {
  const acl_t acl = acl_get_file(path.c_str(), ACL_TYPE_ACCESS);
  if (acl == nullptr) return "no ACL: " + std::string(std::strerror(errno));
  char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
  std::string result = text;
  acl_free(text);
  acl_free(acl);
  return result;
}

// Sets an ACL of `path` from its text; errno on failure, else 0.
int SetAcl(const std::string& path, const char* text, acl_type_t type = ACL_TYPE_ACCESS) {
  const acl_t acl = acl_from_text(text);
  if (acl == nullptr) return errno;
  const int result = acl_set_file(path.c_str(), type, acl) == 0 ? 0 : errno;
  acl_free(acl);
  return result;
}

// Named entries stay, with execute taken out of each; the mask stays the
// group bits, whether or not the owner was given away first. What the new
// file takes from its folder's default ACL goes: it ends as the old one was.
TEST(AtomicFileTest, AReplacedFileKeepsItsAclWithoutExecute) {
  testing::ScopedTempDir dir;
  WriteFileBytes("doors.ans", "old");
  if (geteuid() == 0) {  // the owner given away first, as root's replacements do
    ASSERT_EQ(chown("doors.ans", kNode, kBoardGroup), 0);
  }
  ASSERT_EQ(SetAcl("doors.ans", "u::rwx,u:4002:rwx,u:4003:r--,g::r-x,g:4101:rw-,m::rwx,o::r--"), 0);
  ASSERT_EQ(StatOf("doors.ans").st_mode & 07777, 0774u);
  WriteFileBytes("plain.ans", "old");
  ASSERT_EQ(chmod("plain.ans", 0640), 0);
  ASSERT_EQ(SetAcl(".", "u::rw-,u:4004:rw-,g::r--,m::rw-,o::r--", ACL_TYPE_DEFAULT), 0);
  Replace("doors.ans", "new");
  Replace("plain.ans", "new");
  EXPECT_EQ(AclOf("doors.ans"), "u::rw-,u:4002:rw-,u:4003:r--,g::r--,g:4101:rw-,m::rw-,o::r--");
  EXPECT_EQ(StatOf("doors.ans").st_mode & 07777, 0664u);
  if (geteuid() == 0) {
    EXPECT_EQ(StatOf("doors.ans").st_uid, kNode);
    EXPECT_EQ(StatOf("doors.ans").st_gid, kBoardGroup);
  }
  EXPECT_EQ(AclOf("plain.ans"), "u::rw-,g::r--,o::---");
}

// A file system that keeps no ACLs refuses both the read of one and the
// setting of one (EOPNOTSUPP); a replacement there keeps the bits alone.
TEST(AtomicFileTest, WhereNoAclsAreKeptTheBitsAloneAre) {
  int bits_alone = 0;
  for (long call = 1;; ++call) {
    testing::ScopedTempDir dir;
    WriteFileBytes("doors.ans", "old");
    ASSERT_EQ(SetAcl("doors.ans", "u::rwx,u:4002:rw-,g::r--,m::rw-,o::---"), 0);
    ArmFault(call, EOPNOTSUPP);
    const int error = RunErrorOf([] { Replace("doors.ans", "new"); });
    const bool hit = Faults().calls >= call;
    ArmFault(0);
    if (!hit) break;
    if (error != 0) continue;  // a call that EOPNOTSUPP must fail
    SCOPED_TRACE("system call " + std::to_string(call) + " failed");
    EXPECT_EQ(ReadFileBytes("doors.ans"), "new");
    EXPECT_EQ(StatOf("doors.ans").st_mode & 07777, 0660u);
    if (AclOf("doors.ans") == "u::rw-,g::rw-,o::---") ++bits_alone;
  }
  EXPECT_EQ(bits_alone, 2);  // the read of the old ACL, the setting of the new one
#if defined(__linux__)
  // And on a real one: ramfs keeps none.
  testing::ScopedTempDir dir;
  const int status = testing::InPrivateMounts([] {
    std::filesystem::create_directory("disk");
    if (mount("ramfs", "disk", "ramfs", 0, nullptr) != 0) return testing::kCannotMount;
    WriteFileBytes("disk/doors.ans", "old");
    if (chmod("disk/doors.ans", 04750) != 0) return 1;
    if (SetAcl("disk/doors.ans", "u::rw-,u:4002:rw-,g::r--,m::rw-,o::---") != EOPNOTSUPP) return 2;
    if (RunErrorOf([] { Replace("disk/doors.ans", "new"); }) != 0) return 3;
    struct stat info {};
    if (stat("disk/doors.ans", &info) != 0 || (info.st_mode & 07777) != 0640) return 4;
    return ReadFileBytes("disk/doors.ans") == "new" ? 0 : 5;
  });
  if (status == testing::kCannotMount) GTEST_SKIP() << "no ramfs to mount (mounting takes root)";
  EXPECT_EQ(status, 0) << "1: chmod, 2: ramfs keeps ACLs, 3: replace, 4: mode, 5: contents";
#endif
}

TEST(AtomicFileTest, ANewFileMadeByRootBelongsToItsFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "only root's new files take their folder's owner";
  testing::ScopedTempDir dir;
  std::filesystem::create_directory("board");
  ASSERT_EQ(chown("board", kNode, kBoardGroup), 0);
  const LockFile lock = WritersLock("board/qtdrlist.dat");
  AtomicFile created("board/qtdrlist.dat", lock);
  created.file().Write("list", 4);
  ASSERT_TRUE(created.CommitIfAbsent());
  EXPECT_EQ(StatOf("board/qtdrlist.dat").st_uid, kNode);
  EXPECT_EQ(StatOf("board/qtdrlist.dat").st_gid, kBoardGroup);
}

// While the new contents are written nothing new bears a name, so a writer
// killed then leaves nothing; one left under the temporary name by a writer
// killed between its link and its rename goes with the next replacement.
TEST(AtomicFileTest, NoTemporaryFileOutlivesItsWriter) {
  testing::ScopedTempDir dir;
  WriteFileBytes("doors.ans", "old");
  WriteFileBytes(".doors.ans.tmp", "left by a writer killed before its rename");
  const LockFile lock = WritersLock("doors.ans");
  {
    AtomicFile replacement("doors.ans", lock);
    replacement.file().Write("new", 3);
    EXPECT_EQ(Listing(), (std::vector<std::string>{".doors.ans.tmp", "doors.ans"}));
    replacement.Commit();
  }
  EXPECT_EQ(ReadFileBytes("doors.ans"), "new");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"doors.ans"}));
  {
    AtomicFile abandoned("doors.ans", lock);
    abandoned.file().Write("half", 4);
  }
  EXPECT_EQ(ReadFileBytes("doors.ans"), "new");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"doors.ans"}));
}

// A link planted in a folder that others may write, such as /tmp or a
// board's group folder, must not aim our writes at a file of the planter's
// choosing: followed only when it is ours or the folder owner's, as the
// kernel follows the links it resolves itself in sticky folders.
TEST(AtomicFileTest, LinksInSharedFoldersAreFollowedAsTheKernelWouldInStickyOnes) {
  if (geteuid() != 0) GTEST_SKIP() << "planting another user's link takes root";
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner;
    uid_t link_owner;
    bool followed;
  };
  const std::vector<Case> cases = {
      {"another user's link in a sticky folder open to all", 01777, 0, kNode, false},
      {"our own link there", 01777, kNode, 0, true},
      {"a link of the folder's owner there", 01777, kNode, kNode, true},
      {"another user's link in a sticky folder its group may write", 01775, 0, kNode, false},
      {"another user's link in a folder open to all but not sticky", 0777, 0, kNode, false},
      {"another user's link in a folder only its owner may write", 0755, 0, kNode, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir dir;
    WriteFileBytes("victim", "precious");
    std::filesystem::create_directory("shared");
    ASSERT_EQ(chown("shared", c.folder_owner, 0), 0);
    ASSERT_EQ(chmod("shared", c.folder_mode), 0);
    std::filesystem::create_symlink(dir.path() + "/victim", "shared/doors.ans");
    ASSERT_EQ(lchown("shared/doors.ans", c.link_owner, 0), 0);
    const int error = RunErrorOf([] { Replace("shared/doors.ans", "bulletin"); });
    EXPECT_EQ(error, c.followed ? 0 : kAccessDenied);
    EXPECT_EQ(ReadFileBytes("victim"), c.followed ? "bulletin" : "precious");
    EXPECT_TRUE(std::filesystem::is_symlink("shared/doors.ans"));
    EXPECT_EQ(Listing("shared"), (std::vector<std::string>{"doors.ans"}));
  }
}

// Runs `use` on a replacement of `target` made as on a file system without
// unnamed temporary files: the seam fails, call by call, each call of the
// start with EOPNOTSUPP until one leaves a named temporary file beside the
// target (its own name, where an unnamed one is known by the target's).
// False when none does.
bool OnTheNamedPath(const std::string& target, const std::function<void(AtomicFile&)>& use) {
  const LockFile lock = WritersLock(target);
  for (long call = 1; call <= 40; ++call) {
    ArmFault(call, EOPNOTSUPP);
    try {
      AtomicFile file(target, lock);
      const bool hit = Faults().calls >= call;
      ArmFault(0);
      if (!hit) return false;  // past the start: no call of it makes a named file
      if (file.file().path() != target) {
        use(file);
        return true;
      }
    } catch (const RunError&) {
      ArmFault(0);
    }
  }
  return false;
}

// Where temporary files have names from the start, one left by a killed
// writer would block every later replacement if it stayed.
TEST(AtomicFileTest, ANamedTemporaryFileLeftByAKilledWriterGoesWithTheNextReplacement) {
  testing::ScopedTempDir dir;
  WriteFileBytes("doors.ans", "old");
  WriteFileBytes(".doors.ans.tmp", "left by a writer killed before its rename");
  ASSERT_TRUE(OnTheNamedPath("doors.ans", [](AtomicFile& file) {
    file.file().Write("new", 3);
    file.Commit();
  }));
  EXPECT_EQ(ReadFileBytes("doors.ans"), "new");
  EXPECT_EQ(Listing(), std::vector<std::string>{"doors.ans"});
}

// Something not ours under the fixed temporary name, on either path: the
// replacement goes on under another name of the pattern and leaves the
// planted thing unfollowed and unopened.
TEST(AtomicFileTest, ATakenTemporaryNameIsPassedOver) {
  const std::function<void(const std::string&)> plants[] = {
      [](const std::string& at) {
        std::filesystem::create_directory(at);
        WriteFileBytes(at + "/x", "");
      },
      [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); },
      [](const std::string& at) { std::filesystem::create_symlink("elsewhere", at); },
  };
  for (const bool named : {false, true}) {
    for (const auto& plant : plants) {
      SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
      testing::ScopedTempDir dir;
      WriteFileBytes("doors.ans", "old");
      WriteFileBytes("elsewhere", "keep");
      plant(".doors.ans.tmp");
      const auto replace = [](AtomicFile& file) {
        file.file().Write("new", 3);
        file.Commit();
      };
      if (named) {
        ASSERT_TRUE(OnTheNamedPath("doors.ans", replace));
      } else {
        const LockFile lock = WritersLock("doors.ans");
        AtomicFile file("doors.ans", lock);
        replace(file);
      }
      EXPECT_EQ(ReadFileBytes("doors.ans"), "new");
      EXPECT_EQ(ReadFileBytes("elsewhere"), "keep");
      std::vector<std::string> left = Listing();
      std::erase(left, ".doors.ans.tmp");  // a folder stays; a FIFO or a link may go
      EXPECT_EQ(left, (std::vector<std::string>{"doors.ans", "elsewhere"}));
    }
  }
}

// A writer killed while its temporary file has a name, however it got that
// name: the next writer of the same file removes it.
TEST(AtomicFileTest, ATemporaryFileOfAKilledWriterGoesWithTheNextWriter) {
  for (const bool fixed_name_taken : {false, true}) {
    SCOPED_TRACE(fixed_name_taken ? "under another name" : "under the fixed name");
    testing::ScopedTempDir dir;
    WriteFileBytes("doors.ans", "old");
    if (fixed_name_taken) std::filesystem::create_directory(".doors.ans.tmp");
    const pid_t writer = fork();
    if (writer == 0) {
      // Killed where it stands: no destructor runs.
      OnTheNamedPath("doors.ans", [](AtomicFile& file) {
        file.file().Write("half", 4);
        _exit(0);
      });
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // The bulletin, the leftover, and what took the fixed name.
    ASSERT_EQ(Listing().size(), fixed_name_taken ? 3u : 2u);
    Replace("doors.ans", "new");
    EXPECT_EQ(ReadFileBytes("doors.ans"), "new");
    std::vector<std::string> expected = {"doors.ans"};
    if (fixed_name_taken) expected.insert(expected.begin(), ".doors.ans.tmp");
    EXPECT_EQ(Listing(), expected);
  }
}

TEST(AtomicFileTest, CommitIfAbsentKeepsAFileThatAppearedMeanwhile) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    testing::ScopedTempDir dir;
    const auto race = [](AtomicFile& created) {
      created.file().Write("ours", 4);
      WriteFileBytes("qtdrlist.dat", "theirs");  // another node's editor was quicker
      EXPECT_FALSE(created.CommitIfAbsent());
    };
    if (named) {
      ASSERT_TRUE(OnTheNamedPath("qtdrlist.dat", race));
    } else {
      const LockFile lock = WritersLock("qtdrlist.dat");
      AtomicFile created("qtdrlist.dat", lock);
      race(created);
    }
    EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), "theirs");
    EXPECT_EQ(Listing(), std::vector<std::string>{"qtdrlist.dat"});
  }
  // With none there, ours is put in place, whichever temporary file it was in.
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "named temporary file" : "unnamed temporary file");
    testing::ScopedTempDir dir;
    const auto alone = [](AtomicFile& created) {
      created.file().Write("ours", 4);
      EXPECT_TRUE(created.CommitIfAbsent());
    };
    if (named) {
      ASSERT_TRUE(OnTheNamedPath("qtdrlist.dat", alone));
    } else {
      const LockFile lock = WritersLock("qtdrlist.dat");
      AtomicFile created("qtdrlist.dat", lock);
      alone(created);
    }
    EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), "ours");
    EXPECT_EQ(Listing(), std::vector<std::string>{"qtdrlist.dat"});
  }
}

TEST(AtomicFileTest, ANewFileOnANamedTemporaryFileFollowsTheUmask) {
  for (const auto& [mask, mode] : testing::kUmaskModes) {
    testing::ScopedTempDir dir;
    const mode_t previous = umask(mask);
    const bool ran = OnTheNamedPath("doors.ans", [](AtomicFile& file) { file.Commit(); });
    umask(previous);
    ASSERT_TRUE(ran);
    struct stat info {};
    ASSERT_EQ(stat("doors.ans", &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << "umask " << std::oct << mask;
  }
}

}  // namespace
}  // namespace doortally
