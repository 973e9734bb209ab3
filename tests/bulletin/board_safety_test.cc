// Plays on boards set up the way sysops set them up, through the real
// binary: a bulletin path that names the door list or the template, odd
// files where the board's files belong, modes and ACLs on them, a closed
// output, a break while a play waits for its turn to build, a time zone that
// never loads, node accounts sharing a group, root among them, and bursts of
// simultaneous plays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bulletin/bulletin_builder.h"
#include "bulletin/play_burst.h"
#include "editor/list_operations.h"
#include "files/file.h"
#include "files/writer_turn.h"
#include "shell/banner.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::DoorListWithNames;
using testing::Listing;
using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::RunResult;
using testing::WriteFileBytes;

const std::string kBanner(kStartupBanner);
const std::vector<std::string> kBoardFiles = {"node1", "qtbull.ans", "qtdrlist.dat"};

std::vector<std::string> With(std::vector<std::string> names, const std::string& name) {
  names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

std::string ErrorLine(int status) {
  return status == 2 ? "ERROR :FILE NOT FOUND\n" : "ERROR :FILE ACCESS DENIED\n";
}

// The row of door 1, KEEP, in the board's template, played `plays` times.
std::string RowOfKeep(int plays) {
  return " 1  KEEP" + std::string(25, ' ') + std::to_string(plays);
}

TEST(BoardSafetyTest, ABulletinPathNamingTheDoorListOrTheTemplateChangesNothing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string bulletin;
  };
  const std::vector<Case> cases = {
      {"the door list", [] {}, "qtdrlist.dat"},
      {"the template", [] {}, "qtbull.ans"},
      {"the door list, another letter case", [] {}, "QtDrList.Dat"},
      {"the template, by a longer path", [] { std::filesystem::create_directory("text"); },
       "text/../qtbull.ans"},
      {"a link to the door list",
       [] { std::filesystem::create_symlink("qtdrlist.dat", "list.ans"); }, "list.ans"},
      {"a link to the template, absolute",
       [] { std::filesystem::create_symlink(std::filesystem::absolute("qtbull.ans"), "t.ans"); },
       "t.ans"},
      {"a hard link to the door list",
       [] { std::filesystem::create_hard_link("qtdrlist.dat", "hard.ans"); }, "hard.ans"},
      {"the lower-case name beside a DOS-named door list",
       [] { std::filesystem::rename("qtdrlist.dat", "QTDRLIST.DAT"); }, "qtdrlist.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir dir;
    testing::MakeBoard();
    c.arrange();
    const std::vector<std::string> before = Listing();
    const std::string list_path = *FindPlainFile(".", "qtdrlist.dat");
    const std::string list = ReadFileBytes(list_path);
    const std::string bulletin_template = ReadFileBytes("qtbull.ans");
    // A play and a rebuild alone (/B) are refused alike.
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"node1", "1", c.bulletin}, {"/B", c.bulletin}}) {
      const RunResult run = RunDoorTallyBinary(line);
      EXPECT_EQ(run.status, 5) << line[0];
      EXPECT_EQ(run.output, kBanner + "\nERROR :FILE ACCESS DENIED\n");
      EXPECT_EQ(ReadFileBytes(list_path), list);  // the play is not recorded either
      EXPECT_EQ(ReadFileBytes("qtbull.ans"), bulletin_template);
      EXPECT_EQ(Listing(), before);
    }
  }
}

// Whatever stands where a board's file belongs, the run ends at once with an
// error: a FIFO never stalls it, a device never feeds it endless bytes.
TEST(BoardSafetyTest, AnythingButAPlainFileIsRefusedAtOnce) {
  struct Case {
    const char* what;
    const char* path;
    std::function<void(const char*)> make;
    int status;
    bool play_recorded;
  };
  const auto fifo = [](const char* path) { ASSERT_EQ(mkfifo(path, 0644), 0); };
  const auto link_to = [](const char* device) {
    return [device](const char* path) { std::filesystem::create_symlink(device, path); };
  };
  const std::vector<Case> cases = {
      {"template a FIFO", "qtbull.ans", fifo, 2, true},
      {"template linked to /dev/zero", "qtbull.ans", link_to("/dev/zero"), 2, true},
      {"door list linked to /dev/urandom", "qtdrlist.dat", link_to("/dev/urandom"), 2, false},
      {"door list linked to /dev/zero", "qtdrlist.dat", link_to("/dev/zero"), 2, false},
      {"door list a FIFO", "qtdrlist.dat", fifo, 2, false},
      {"bulletin a FIFO", "doors.ans", fifo, 5, true},
      {"bulletin linked to /dev/null", "doors.ans", link_to("/dev/null"), 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir dir;
    testing::MakeBoard();
    std::filesystem::remove(c.path);
    c.make(c.path);
    const RunResult run = RunDoorTallyBinary({"node1", "1", "doors.ans"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.output, kBanner + "\n" + ErrorLine(c.status));
    if (c.play_recorded) {
      EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 1);
    } else {
      EXPECT_FALSE(testing::FileExists("doors.ans"));
    }
    EXPECT_TRUE(std::filesystem::is_fifo(c.path) || std::filesystem::is_symlink(c.path));
    for (const std::string& name : Listing()) EXPECT_NE(name.front(), '.') << name;
  }
}

// A file that a run writes in place of another never lets anyone run it,
// whatever bits the old one had; a new one is 0666 less the umask.
TEST(BoardSafetyTest, WhatARunWritesIsNeverExecutableSetIdOrSticky) {
  struct Case {
    const char* what;
    const char* path;
    std::optional<mode_t> before;  // nothing: no such file yet
    mode_t after;
  };
  const std::vector<Case> cases = {
      {"bulletin 6775", "doors.ans", 06775, 0664},
      {"bulletin 4755", "doors.ans", 04755, 0644},
      {"bulletin 1777", "doors.ans", 01777, 0666},
      {"bulletin 0755", "doors.ans", 0755, 0644},
      {"a new bulletin", "doors.ans", std::nullopt, 0666},
      {"door list 6775", "qtdrlist.dat", 06775, 0664},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir dir;
    testing::MakeBoard();
    const bool bulletin = std::string(c.path) == "doors.ans";
    if (c.before) {
      if (bulletin) WriteFileBytes("doors.ans", "THE OLD BULLETIN\r\n");
      ASSERT_EQ(chmod(c.path, *c.before), 0);
    }
    const mode_t previous_mask = umask(0);
    const int status = bulletin ? RunDoorTallyBinary({"node1", "1", "doors.ans"}).status
                                : testing::RunErrorOf([] {  // the editor's insert
                                    DoorNameTable table;
                                    LoadDoorNames(table);
                                    InsertDoor(1, table);
                                  });
    umask(previous_mask);
    EXPECT_EQ(status, 0);
    struct stat info {};
    ASSERT_EQ(stat(c.path, &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.after);
  }
}

TEST(BoardSafetyTest, AClosedOutputChangesNeitherTheFilesNorTheStatus) {
  testing::ScopedTempDir dir;
  testing::MakeBoard();
  int output[2];
  ASSERT_EQ(pipe(output), 0);
  close(output[0]);  // nobody reads: the report's write meets SIGPIPE
  testing::RunOptions setup;
  setup.stdout_fd = output[1];
  const RunResult run = RunDoorTallyBinary({"node1", "1", "doors.ans"}, setup);
  close(output[1]);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 1);
  EXPECT_NE(ReadFileBytes("doors.ans").find("   " + kBanner + "\r\n"), std::string::npos);
  EXPECT_EQ(Listing(), With(kBoardFiles, "doors.ans"));
}

TEST(BoardSafetyTest, ABreakWhileAPlayWaitsForItsTurnToBuildEndsTheRun) {
  if (!testing::HaveProcLocks()) GTEST_SKIP() << "no /proc/locks to see the play wait";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    testing::ScopedTempDir dir;
    testing::MakeBoard();
    WriteFileBytes("doors.ans", "THE OLD BULLETIN\r\n");
    // Another node's build that holds the turn and does not let go.
    const testing::LockHolder holder([] {
      static std::optional<WriterTurn> turn;
      turn.emplace("doors.ans");
      return turn->TryTake();
    });
    ASSERT_TRUE(holder.ready());
    const testing::RunningDoorTally play =
        testing::StartDoorTallyBinary({"node1", "1", "doors.ans"});
    ASSERT_TRUE(testing::WaitUntilSomeoneWaitsForALockOn("doors.ans"));
    kill(play.pid, signal);
    const RunResult run = testing::WaitForDoorTally(play);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.output, kBanner + "\n");
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 1);  // counted before the wait
    EXPECT_EQ(ReadFileBytes("doors.ans"), "THE OLD BULLETIN\r\n");
    EXPECT_EQ(Listing(), With(kBoardFiles, "doors.ans"));
  }
}

// A time zone that never loads (TZ naming a FIFO that nobody writes) hangs
// that play alone: it holds no lock meanwhile, so another node's play goes
// through, and TERM still ends it, counting nothing.
TEST(BoardSafetyTest, APlayHungLoadingItsTimeZoneHoldsUpNoOtherNode) {
  testing::ScopedTempDir dir;
  testing::MakeBoard();
  testing::WriteDropFile("node2", "Early Bird");
  ASSERT_EQ(mkfifo("zone", 0600), 0);
  testing::RunOptions hung_setup;
  hung_setup.environment = {"TZ=" + dir.path() + "/zone"};
  const testing::RunningDoorTally hung =
      testing::StartDoorTallyBinary({"node1", "1", "doors.ans"}, hung_setup);
  // A writer may open the FIFO once the play has opened it to read; the
  // play then waits in its read for bytes that never come.
  int writer = -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((writer = open("zone", O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GE(writer, 0) << "the play never opened its time zone";
  const RunResult other = RunDoorTallyBinary({"node2", "2", "doors.ans"});
  EXPECT_EQ(other.status, 0) << other.output;
  kill(hung.pid, SIGTERM);
  const RunResult run = testing::WaitForDoorTally(hung);
  close(writer);
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, kBanner + "\n");
  const std::vector<DoorRecord> doors = ReadDoorList("qtdrlist.dat");
  EXPECT_EQ(doors[0].TimesPlayed, 0);
  EXPECT_EQ(doors[1].TimesPlayed, 1);
  EXPECT_EQ(Listing(), With(With(With(kBoardFiles, "doors.ans"), "node2"), "zone"));
}

using testing::kBoardGroup;
using testing::kNode;
using testing::kOtherNode;

using testing::RunAsNode;

class AccountsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS_OTHER_ACCOUNTS();
    chmod(scratch_.path().c_str(), 0755);  // the nodes reach the board through it
    std::filesystem::create_directory("board");
    std::filesystem::current_path("board");
    testing::MakeBoard();
    WriteFileBytes("doors.ans", "old");
  }
  // The board's files and folder as the nodes' account owns them.
  void OwnBoard(uid_t owner, gid_t group, mode_t file_mode, mode_t folder_mode) {
    for (const char* name :
         {"qtdrlist.dat", "qtbull.ans", "doors.ans", "node1", "node1/DOOR.SYS", "."}) {
      ASSERT_EQ(chown(name, owner, group), 0) << name;
      const bool folder = std::filesystem::is_directory(name);
      ASSERT_EQ(chmod(name, folder ? folder_mode : file_mode), 0) << name;
    }
  }
  RunResult Play(std::optional<uid_t> node) {
    return RunDoorTallyBinary({"node1", "1", "doors.ans"},
                              node ? RunAsNode(scratch_.path(), *node) : testing::RunOptions());
  }
  static void ExpectOwned(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner) << path;
    EXPECT_EQ(info.st_gid, group) << path;
    EXPECT_EQ(info.st_mode & 07777, mode) << path;
  }
  int Plays() const { return ReadDoorList("qtdrlist.dat")[0].TimesPlayed; }

  testing::ScopedTempDir scratch_;
};

TEST_F(AccountsTest, APlayByRootLeavesTheBulletinToTheNodes) {
  OwnBoard(kNode, kBoardGroup, 0644, 0755);
  ASSERT_EQ(Play(std::nullopt).status, 0);
  ExpectOwned("doors.ans", kNode, kBoardGroup, 0644);
  const RunResult node = Play(kNode);
  EXPECT_EQ(node.status, 0) << node.output;
  EXPECT_EQ(Plays(), 2);
  EXPECT_NE(ReadFileBytes("doors.ans").find(RowOfKeep(2)), std::string::npos);
}

TEST_F(AccountsTest, AnInsertAndADeleteByRootLeaveTheListToTheNodes) {
  OwnBoard(kNode, kBoardGroup, 0644, 0755);
  std::filesystem::remove("doors.ans");
  {
    DoorNameTable table;
    LoadDoorNames(table);
    InsertDoor(1, table);
    DeleteDoor(1, table);
  }
  ExpectOwned("qtdrlist.dat", kNode, kBoardGroup, 0644);
  ExpectOwned("qtdrlist.bak", kNode, kBoardGroup, 0644);
  const RunResult node = Play(kNode);
  EXPECT_EQ(node.status, 0) << node.output;
  EXPECT_EQ(Plays(), 1);
}

// The backup that /C keeps is the list just before it, with the list's
// owner, group and mode whatever an older backup had; run by a node of the
// group, which may give the group but not the owner, it stays the group's.
TEST_F(AccountsTest, TheBackupOfAResetIsTheListBeforeItWithTheListsRights) {
  OwnBoard(kNode, kBoardGroup, 0664, 0775);
  ASSERT_EQ(chown(".", 0, kBoardGroup), 0);
  WriteFileBytes("qtdrlist.bak", "an older backup");
  ASSERT_EQ(chmod("qtdrlist.bak", 0600), 0);
  ASSERT_EQ(Play(kNode).status, 0);
  const std::string played = ReadFileBytes("qtdrlist.dat");
  const RunResult reset = RunDoorTallyBinary({"/C"});
  EXPECT_EQ(reset.status, 0) << reset.output;
  EXPECT_EQ(ReadFileBytes("qtdrlist.bak"), played);
  ExpectOwned("qtdrlist.bak", kNode, kBoardGroup, 0664);
  EXPECT_EQ(Plays(), 0);

  ASSERT_EQ(Play(kNode).status, 0);
  const std::string played_again = ReadFileBytes("qtdrlist.dat");
  const RunResult by_node = RunDoorTallyBinary({"/C"}, RunAsNode(scratch_.path(), kOtherNode));
  EXPECT_EQ(by_node.status, 0) << by_node.output;
  EXPECT_EQ(ReadFileBytes("qtdrlist.bak"), played_again);
  ExpectOwned("qtdrlist.bak", kOtherNode, kBoardGroup, 0664);
  ExpectOwned("qtdrlist.dat", kOtherNode, kBoardGroup, 0664);
}

// Two node accounts in one group, the folder not setgid: each play leaves
// the bulletin in the group, so the other node can still replace it.
TEST_F(AccountsTest, NodesOfOneGroupTakeTurnsWithoutLockingEachOtherOut) {
  OwnBoard(kOtherNode, kBoardGroup, 0664, 0775);
  ASSERT_EQ(chown(".", 0, kBoardGroup), 0);
  for (int round = 1; round <= 2; ++round) {
    for (const uid_t node : {kNode, kOtherNode}) {
      const RunResult run = Play(node);
      EXPECT_EQ(run.status, 0) << "node " << node << ": " << run.output;
      ExpectOwned("doors.ans", node, kBoardGroup, 0664);
    }
  }
  EXPECT_EQ(Plays(), 4);
  EXPECT_NE(ReadFileBytes("doors.ans").find(RowOfKeep(4)), std::string::npos);
}

// A program that exits with its effective user ID's low byte: 136 bytes of
// x86-64 ELF with no line end in them, so a bulletin built from it as its
// template is the same program with the closing line after it.
const std::string kEuidProgram = [] {
  std::string bytes;
  for (const char* hex :
       {"7f454c460201010000000000000000000200", "3e000100000078004000000000004000",
        "000000000000000000000000000000000000000040003800010000000000000001000000",
        "050000000000000000000000000040000000000000004000000000008800000000000000",
        "88000000000000000010000000000000b86b0000000f0589c7b83c0000000f05"}) {
    for (const char* at = hex; *at; at += 2) {
      bytes.push_back(static_cast<char>(std::stoi(std::string(at, 2), nullptr, 16)));
    }
  }
  return bytes;
}();

// One node owns the bulletin, fills the template with a program and marks
// the bulletin set-ID and executable; another node's play must not leave a
// program there that runs as that other node.
TEST_F(AccountsTest, APlayLeavesNoProgramThatRunsAsItsNode) {
  OwnBoard(kNode, kBoardGroup, 0664, 0775);
  ASSERT_EQ(chown(".", 0, kBoardGroup), 0);
  WriteFileBytes("qtbull.ans", kEuidProgram);
  ASSERT_EQ(chmod("doors.ans", 06775), 0);
  const RunResult play = Play(kOtherNode);
  EXPECT_EQ(play.status, 0) << play.output;
  ExpectOwned("doors.ans", kOtherNode, kBoardGroup, 0664);
  ASSERT_EQ(ReadFileBytes("doors.ans").substr(0, kEuidProgram.size()), kEuidProgram);
  testing::RunOptions as_node_a = RunAsNode(scratch_.path(), kNode);
  as_node_a.program = std::filesystem::absolute("doors.ans").string();
  const RunResult run = RunDoorTallyBinary({}, as_node_a);
  EXPECT_EQ(run.status, testing::kChildCannotReachProgram) << run.output;  // not 4002 % 256
}

// The sysop gives one more account access to the bulletin with an ACL, and
// one with execute too; after another node's play both keep theirs, without
// execute.
TEST_F(AccountsTest, AnAclOnTheBulletinOutlivesAPlay) {
  if (access("/usr/bin/setfacl", X_OK) != 0 || access("/usr/bin/getfacl", X_OK) != 0) {
    GTEST_SKIP() << "setfacl and getfacl are not installed (Debian: acl)";
  }
  OwnBoard(kNode, kBoardGroup, 0664, 0775);
  ASSERT_EQ(chown(".", 0, kBoardGroup), 0);
  const auto acl_tool = [](const char* tool, const std::vector<std::string>& arguments) {
    testing::RunOptions setup;
    setup.program = tool;
    setup.host_tool = true;
    return RunDoorTallyBinary(arguments, setup);
  };
  ASSERT_EQ(acl_tool("/usr/bin/setfacl", {"-m", "u:4003:rw,u:4004:rwx", "doors.ans"}).status, 0);
  const RunResult play = Play(kOtherNode);
  EXPECT_EQ(play.status, 0) << play.output;
  const RunResult acl = acl_tool("/usr/bin/getfacl", {"-c", "-n", "doors.ans"});
  EXPECT_EQ(acl.status, 0);
  EXPECT_EQ(acl.output,
            "user::rw-\nuser:4003:rw-\nuser:4004:rw-\ngroup::rw-\nmask::rw-\nother::r--\n\n");
  ExpectOwned("doors.ans", kOtherNode, kBoardGroup, 0664);
}

// A bulletin in a menu folder that only root may write, the bulletin the
// node's: as the sysop sets it up, root's /B once (which makes the lock file
// for the bulletin's writers), then the folder closed.
class MenuFolderTest : public AccountsTest {
 protected:
  void SetUp() override {
    AccountsTest::SetUp();
    if (IsSkipped()) return;
    OwnBoard(kNode, kBoardGroup, 0644, 0755);
    ASSERT_EQ(mkdir("text", 0755), 0);
    WriteFileBytes("text/doors.ans", "old");
    ASSERT_EQ(chown("text/doors.ans", kNode, kBoardGroup), 0);
    ASSERT_EQ(RunDoorTallyBinary({"/B", "text/doors.ans"}).status, 0);
  }
  void CloseFolder() { ASSERT_EQ(chmod("text", 0555), 0); }
  RunResult PlayInMenu() {
    return RunDoorTallyBinary({"node1", "1", "text/doors.ans"}, RunAsNode(scratch_.path(), kNode));
  }
  // What a build of the list as it now stands gives.
  static std::string FreshBulletin() {
    EXPECT_EQ(RunDoorTallyBinary({"/B", "fresh.ans"}).status, 0);
    return ReadFileBytes("fresh.ans");
  }
  static ino_t InodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    return info.st_ino;
  }
};

const std::string kInPlaceWarning =
    "doortally: play mode, arguments node1 1 text/doors.ans: warning: text/doors.ans rewritten "
    "in place, as this account may not write its folder text: readers may see it half written; "
    "let the board's accounts write the folder to have it replaced whole\n";

// Each play is counted and the bulletin rewritten over itself, longer or
// shorter than before, owner and mode kept; the warning says why.
TEST_F(MenuFolderTest, ABulletinTheNodeMayWriteInAFolderItMayNotIsRewrittenInPlace) {
  WriteFileBytes("text/doors.ans", std::string(20000, 'x'));  // longer than a build
  CloseFolder();
  const ino_t inode = InodeOf("text/doors.ans");
  for (int plays = 1; plays <= 2; ++plays) {
    const RunResult play = PlayInMenu();
    EXPECT_EQ(play.status, 0) << play.output;
    EXPECT_EQ(play.output, kBanner + "\n");  // the exit report alone
    EXPECT_EQ(play.error_output, kInPlaceWarning);
    EXPECT_EQ(Plays(), plays);
    EXPECT_EQ(ReadFileBytes("text/doors.ans"), FreshBulletin());
  }
  EXPECT_EQ(InodeOf("text/doors.ans"), inode);
  ExpectOwned("text/doors.ans", kNode, kBoardGroup, 0644);
  EXPECT_EQ(Listing("text"), std::vector<std::string>{"doors.ans"});
  // With the folder writable again, the bulletin is replaced whole, quietly.
  ASSERT_EQ(chown("text", kNode, kBoardGroup), 0);
  ASSERT_EQ(chmod("text", 0755), 0);
  const RunResult replaced = PlayInMenu();
  EXPECT_EQ(replaced.output, kBanner + "\n");
  EXPECT_NE(InodeOf("text/doors.ans"), inode);
}

// What the rewrite refuses, with error 5 and the bulletin as it was: bits
// that make a program of it on a file another account owns (the node's own
// are cleared, as a replace clears them), a second name that the rewrite
// would change too, and a folder where no lock file can be made.
TEST_F(MenuFolderTest, TheRewriteInPlaceLeavesNoProgramAndNoOtherName) {
  struct Row {
    const char* fault;
    uid_t owner;
    mode_t mode;
    bool hard_link;
    bool lock_file;
    int status;
    mode_t mode_after;
  };
  const Row rows[] = {
      {"set-ID, another node's", kOtherNode, 06664, false, true, 5, 06664},
      {"executable, another node's", kOtherNode, 0775, false, true, 5, 0775},
      {"set-ID and executable, the node's", kNode, 06775, false, true, 0, 0664},
      {"a second name", kNode, 0664, true, true, 5, 0664},
      {"no lock file", kNode, 0664, false, false, 5, 0664},
  };
  const std::string built = ReadFileBytes("text/doors.ans");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    ASSERT_EQ(chmod("text", 0755), 0);
    WriteFileBytes("text/doors.ans", "old");
    ASSERT_EQ(chown("text/doors.ans", row.owner, kBoardGroup), 0);
    ASSERT_EQ(chmod("text/doors.ans", row.mode), 0);
    std::filesystem::remove("text/second.ans");
    if (row.hard_link) {
      ASSERT_EQ(link("text/doors.ans", "text/second.ans"), 0);
    }
    if (!row.lock_file) std::filesystem::remove("text/.doors.ans.lock");
    CloseFolder();
    const RunResult play = PlayInMenu();
    EXPECT_EQ(play.status, row.status) << play.output;
    EXPECT_EQ(ReadFileBytes("text/doors.ans"), row.status == 0 ? FreshBulletin() : "old");
    ExpectOwned("text/doors.ans", row.owner, kBoardGroup, row.mode_after);
  }
  EXPECT_NE(built, "old");
}

// Simultaneous plays on many nodes: once each burst is over, the bulletin on
// disk is the one a fresh build of the list makes, never an older one.
TEST(BoardSafetyTest, AfterEachBurstOfPlaysTheBulletinShowsTheLastList) {
  testing::ScopedTempDir dir;
  testing::MakeBoard({DoorListWithNames({"ONE", "TWO", "THREE", "FOUR"})});
  for (int node = 2; node <= 16; ++node)
    testing::WriteDropFile("node" + std::to_string(node), "Caller");
  constexpr int kBursts = 25;
  constexpr int kNodesInABurst = 16;
  for (int burst = 0; burst < kBursts; ++burst) {
    EXPECT_TRUE(testing::PlayBurst(
        kNodesInABurst, [](int node) { return 1 + node % 4; },
        [](int) { return std::string("doors.ans"); }));
    BuildBulletin("fresh.ans", kStartupBanner);
    ASSERT_EQ(ReadFileBytes("doors.ans"), ReadFileBytes("fresh.ans")) << "burst " << burst;
    std::filesystem::remove("fresh.ans");
  }
  int plays = 0;
  for (const DoorRecord& record : ReadDoorList("qtdrlist.dat")) plays += record.TimesPlayed;
  EXPECT_EQ(plays, kBursts * kNodesInABurst);
  EXPECT_EQ(Listing().size(), kBoardFiles.size() + 16);  // doors.ans and 15 more nodes
}

}  // namespace
}  // namespace doortally
