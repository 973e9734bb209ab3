// The errors a sysop meets setting up a board, on the real binary run as a
// node account: each keeps the exit report's words on standard output and
// adds one line on standard error that names the file, the folder the run
// was in, the account, the system's reason and the fix. And the runs that
// end well but lose something (no drop file, a door no bulletin shows, a
// command line that selects nothing) warn there, their status unchanged.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/account_names.h"
#include "shell/banner.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::RunResult;
using testing::WriteFileBytes;

// A node account, another node, and the board's group.
constexpr uid_t kNode1 = testing::kNode;
constexpr uid_t kNode2 = testing::kOtherNode;
constexpr gid_t kBbs = testing::kBoardGroup;

const std::string kBanner = std::string(kStartupBanner) + "\n";
const std::string kToBeFound =
    " must be in the folder the run was in: run doortally in the board's folder that holds it, "
    "or put it there";

void Own(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
  ASSERT_EQ(lchown(path.c_str(), owner, group), 0) << path;
  if (!std::filesystem::is_symlink(path)) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
}

// A run of /B as root under `mask`, which makes the bulletin and its lock file.
void RebuildAsRoot(mode_t mask) {
  const mode_t previous = umask(mask);
  const int status = RunDoorTallyBinary({"/B", "../text/doors.ans"}).status;
  umask(previous);
  ASSERT_EQ(status, 0);
}

// "owner NAME (uid N), group NAME (gid N), mode 0NNN", as the fixes say it.
std::string Owner(uid_t owner, gid_t group, const std::string& mode) {
  return "owner " + AccountText(owner) + ", group " + GroupText(group) + ", mode " + mode;
}

// A board as the README lays it out for node accounts of one group: the
// doors folder (the run's), the bulletin's folder and a node folder, all
// root's and writable by the group, in the scratch folder.
class ErrorRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS_OTHER_ACCOUNTS();
    ASSERT_EQ(chmod(".", 0755), 0);
    base_ = std::filesystem::canonical(".").string();
    const RunResult reached = RunDoorTallyBinary({"--version"}, AsNode());
    if (reached.status != 0) {
      GTEST_SKIP() << "uid " << kNode1 << " cannot run " << base_
                   << "/doortally (a folder above it is closed to others; set TMPDIR)";
    }
  }

  // The board made anew, and the doors folder current.
  void MakeNodeBoard() {
    std::filesystem::current_path(base_);
    for (const char* folder : {"doors", "text", "node1", "elsewhere"}) {
      std::filesystem::remove_all(folder);
    }
    for (const char* folder : {"doors", "text", "node1"}) {
      std::filesystem::create_directory(folder);
      Own(folder, 0, kBbs, 02775);
    }
    std::filesystem::current_path("doors");
    testing::MakeBoard({.node = "../node1"});
    for (const char* file : {"qtdrlist.dat", "qtbull.ans", "../node1/DOOR.SYS"}) {
      Own(file, 0, kBbs, 0664);
    }
  }

  testing::RunOptions AsNode() const {
    return testing::RunAsNode(scratch_.path(), kNode1);
  }

  testing::ScopedTempDir scratch_;
  std::string base_;  // the scratch folder, as an absolute path with no link
};

const std::vector<std::string> kPlay = {"../node1", "2", "../text/doors.ans"};

// "doortally: play mode, arguments ../node1 2 ../text/doors.ans: error ..."
std::string PlayLine(const std::string& rest) {
  return "doortally: play mode, arguments ../node1 2 ../text/doors.ans: " + rest + "\n";
}

TEST_F(ErrorRowsTest, EachErrorNamesTheFileTheRunTheAccountAndTheFix) {
  const std::string in_doors = "; run in " + base_ + "/doors as " + AccountText(kNode1);
  const std::string denied = "error 5 FILE ACCESS DENIED; ";
  struct Row {
    const char* what;
    std::function<void()> set_up;
    std::string folder;  // the run's, from the doors folder
    int status;
    std::string report;  // the exit report's error words
    std::string line;    // standard error's
  };
  const std::vector<Row> rows = {
      {"run from a folder that is not the board's",
       [] {
         std::filesystem::create_directory("../elsewhere");
         Own("../elsewhere", kNode1, kNode1, 0755);
       },
       "../elsewhere", 2, "FILE NOT FOUND",
       PlayLine("error 2 FILE NOT FOUND; open to read and write qtdrlist.dat (" + base_ +
                "/elsewhere/qtdrlist.dat): No such file or directory; run in " + base_ +
                "/elsewhere as " + AccountText(kNode1) + "; fix: qtdrlist.dat" + kToBeFound)},
      {"no template", [] { std::filesystem::remove("qtbull.ans"); }, ".", 2, "FILE NOT FOUND",
       PlayLine("error 2 FILE NOT FOUND; open qtbull.ans (" + base_ +
                "/doors/qtbull.ans): No such file or directory" + in_doors + "; fix: qtbull.ans" +
                kToBeFound)},
      {"the bulletin's folder read-only", [] { Own("../text", 0, kBbs, 02755); }, ".", 5,
       "FILE ACCESS DENIED",
       PlayLine(denied + "create ../text/.doors.ans.lock (" + base_ +
                "/text/.doors.ans.lock): Permission denied" + in_doors +
                "; fix: the folder ../text (" + Owner(0, kBbs, "2755") +
                ") must be writable by this account for doors.ans to be written: the lock file "
                "its writers share is made there")},
      // A bulletin there that the node may write is rewritten in place; one
      // to be made there cannot be.
      {"the bulletin's folder read-only, its lock file made by an earlier run, no bulletin",
       [] {
         // Under the umask the README asks for, so that the group may write.
         RebuildAsRoot(002);
         std::filesystem::remove("../text/doors.ans");
         Own("../text", 0, kBbs, 02755);
       },
       ".", 5, "FILE ACCESS DENIED",
       PlayLine(denied + "create ../text/doors.ans (" + base_ +
                "/text/doors.ans): Permission denied" + in_doors + "; fix: the folder ../text (" +
                Owner(0, kBbs, "2755") +
                ") must be writable by this account for doors.ans to be made there")},
      {"the bulletin's lock file made by root under umask 027", [] { RebuildAsRoot(027); }, ".", 5,
       "FILE ACCESS DENIED",
       PlayLine(denied + "open to read and write ../text/.doors.ans.lock (" + base_ +
                "/text/.doors.ans.lock): Permission denied" + in_doors +
                "; fix: .doors.ans.lock (" + Owner(0, kBbs, "0640") +
                "), the lock file that the writers of doors.ans share, must be readable and "
                "writable by this account")},
      {"the bulletin's folder closed to the node", [] { Own("../text", 0, 0, 02770); }, ".", 5,
       "FILE ACCESS DENIED",
       PlayLine(denied + "look up ../text/doors.ans (" + base_ +
                "/text/doors.ans): Permission denied" + in_doors + "; fix: the folder ../text (" +
                Owner(0, 0, "2770") +
                ") and each folder above it must be searchable (x) by this account")},
      {"the door list another account's and not writable",
       [] { Own("qtdrlist.dat", kNode2, kNode2, 0644); }, ".", 5, "FILE ACCESS DENIED",
       PlayLine(denied + "open to read and write qtdrlist.dat (" + base_ +
                "/doors/qtdrlist.dat): Permission denied" + in_doors + "; fix: qtdrlist.dat (" +
                Owner(kNode2, kNode2, "0644") + ") must be readable and writable by this account")},
      {"the drop file 0600, another account's",
       [] { Own("../node1/DOOR.SYS", kNode2, kNode2, 0600); }, ".", 5, "FILE ACCESS DENIED",
       PlayLine(denied + "open ../node1/DOOR.SYS (" + base_ +
                "/node1/DOOR.SYS): Permission denied" + in_doors + "; fix: DOOR.SYS (" +
                Owner(kNode2, kNode2, "0600") + ") must be readable by this account")},
      {"the node folder 0700, another account's", [] { Own("../node1", kNode2, kNode2, 0700); },
       ".", 5, "FILE ACCESS DENIED",
       PlayLine(denied + "open ../node1/DOOR.SYS (" + base_ +
                "/node1/DOOR.SYS): Permission denied" + in_doors + "; fix: the folder ../node1 (" +
                Owner(kNode2, kNode2, "0700") +
                ") and each folder above it must be searchable (x) by this account")},
      {"the template 0600, another account's", [] { Own("qtbull.ans", kNode2, kNode2, 0600); }, ".",
       5, "FILE ACCESS DENIED",
       PlayLine(denied + "open qtbull.ans (" + base_ + "/doors/qtbull.ans): Permission denied" +
                in_doors + "; fix: qtbull.ans (" + Owner(kNode2, kNode2, "0600") +
                ") must be readable by this account")},
      {"another node's link in the shared bulletin folder",
       [] {
         std::filesystem::create_symlink("elsewhere.ans", "../text/doors.ans");
         Own("../text/doors.ans", kNode2, kNode2, 0);
       },
       ".", 5, "FILE ACCESS DENIED",
       PlayLine(denied + "follow the link ../text/doors.ans (" + base_ +
                "/text/doors.ans): the link is " + AccountText(kNode2) +
                "'s, in a folder that others may write (mode 2775) and that " + AccountText(0) +
                " owns; such a link is followed only when it is this account's or the folder "
                "owner's" +
                in_doors +
                "; fix: the link must belong to this account or to the folder's owner, or the "
                "folder be writable by its owner alone")},
      // Searchable but not listable: door.sys in lower case cannot be found,
      // which once counted as no drop file and stored an empty caller.
      {"a node folder that may not be listed, with door.sys in lower case",
       [] {
         std::filesystem::rename("../node1/DOOR.SYS", "../node1/door.sys");
         Own("../node1", kNode2, kNode2, 0711);
       },
       ".", 5, "FILE ACCESS DENIED",
       PlayLine(denied + "list the folder ../node1 (" + base_ + "/node1): Permission denied" +
                in_doors + "; fix: the folder ../node1 (" + Owner(kNode2, kNode2, "0711") +
                ") must be readable (r) by this account for a name in another letter case to be "
                "found there")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MakeNodeBoard();
    row.set_up();
    const std::string before = ReadFileBytes("qtdrlist.dat");
    std::filesystem::current_path(row.folder);
    const RunResult run = RunDoorTallyBinary(kPlay, AsNode());
    std::filesystem::current_path(base_ + "/doors");
    EXPECT_EQ(run.status, row.status);
    EXPECT_EQ(run.output, kBanner + "ERROR :" + row.report + "\n");
    EXPECT_EQ(run.error_output, row.line);
    if (row.folder != ".") {
      EXPECT_EQ(testing::Listing(row.folder), std::vector<std::string>{});
    }
  }
}

TEST_F(ErrorRowsTest, RunsThatLoseSomethingWarnAndKeepTheirStatus) {
  const std::string no_mode =
      "warning: the command line matches no mode, so nothing was done; try doortally --help\n";
  struct Row {
    const char* what;
    std::function<void()> set_up;
    std::vector<std::string> line;
    std::string warning;
  };
  const std::vector<Row> rows = {
      {"a node folder with no drop file", [] { std::filesystem::remove("../node1/DOOR.SYS"); },
       kPlay,
       PlayLine("warning: no DOOR.SYS or DOOR32.SYS in ../node1 (" + base_ +
                "/node1): the play is counted with no caller; fix: the board must write the "
                "node's drop file there before the door runs, and the first argument must name "
                "that folder or the file")},
      // Doors 1 and 2 are named; the bulletin ends at door 3.
      {"a door past the first free door",
       [] {},
       {"../node1", "5", "../text/doors.ans"},
       "doortally: play mode, arguments ../node1 5 ../text/doors.ans: warning: door 5 lies at or "
       "past the first free door, door 3: its play is counted but no bulletin shows it; fix: "
       "name the free doors from door 3 to door 5 with doortally /E, or give the door's batch "
       "line a door before 3\n"},
      {"a mode in lower case", [] {}, {"/e"}, "doortally: no mode, arguments /e: " + no_mode},
      {"a play with two words",
       [] {},
       {"../node1", "2"},
       "doortally: no mode, arguments ../node1 2: " + no_mode},
      {"a path with a blank",
       [] {},
       {"../node 1", "2", "../text/doors.ans"},
       "doortally: no mode, arguments ../node 1 2 ../text/doors.ans: " + no_mode},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MakeNodeBoard();
    row.set_up();
    const RunResult run = RunDoorTallyBinary(row.line, AsNode());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kBanner);
    EXPECT_EQ(run.error_output, row.warning);
  }
  // A play with a drop file, of a door the bulletin shows, says nothing.
  MakeNodeBoard();
  const RunResult run = RunDoorTallyBinary(kPlay, AsNode());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kBanner);
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(testing::ReadDoorList("qtdrlist.dat")[1].LastPlayer.str(), "NIGHT OWL");
}

}  // namespace
}  // namespace doortally
