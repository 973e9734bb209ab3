// A node account on a board set up for several accounts (folders root:bbs,
// g+rwxs, every node in group bbs) plants links where the board's files
// belong, and root or another node then runs the real binary: every such run
// ends with error 5 before anything is read, counted or written. The sysop's
// own links in the same folders keep working.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/banner.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::RunResult;
using testing::WriteFileBytes;

using testing::kBoardGroup;
using testing::kNode;
using testing::kOtherNode;

// A std::string, so that the expected output below can be joined to it with +.
const std::string kBanner(kStartupBanner);

// An absent file gives nullopt, which differs from an empty one, so comparing the results from
// before and after a run also shows a file that was created, removed or emptied.
std::optional<std::string> BytesIfAny(const std::string& path) {
  if (!testing::FileExists(path)) return std::nullopt;
  return ReadFileBytes(path);
}

// Builds the board inside a scratch folder as root, then leaves the process in bbs/doors, so the
// relative paths in the tests count from there. The helpers create files with a given owner and
// mode, plant links as a chosen account and prepare runs under that account.
class HostileLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS_OTHER_ACCOUNTS();
    ASSERT_EQ(chmod(".", 0755), 0);  // the nodes reach the board through it
    // As() names this copy by its full path, so it is still found after the change of folder
    // below.
    std::filesystem::copy_file(DOORTALLY_BINARY, "doortally");
    // Root's own, which no node may read or write.
    MakeFolder("root", 0, 0, 0700);
    // The file's own mode lets anyone read it; only the 0700 folder around it keeps the nodes out.
    MakeFile("root/conf", "ROOT FILE\n", 0, 0, 0644);
    MakeFile("root/secret", "SECRET\n", 0, 0, 0600);
    MakeFile("root/shadow", std::string(11'000, 'S'), 0, 0, 0600);
    MakeFolder("root/cron.d", 0, 0, 0700);
    // Node 2's private folder.
    MakeFolder("home2", kOtherNode, kOtherNode, 0700);
    MakeFile("home2/private.txt", "NODE 2 PRIVATE\n", kOtherNode, kOtherNode, 0600);
    // A folder open to all, and one of root's beside it.
    MakeFolder("pub", 0, 0, 01777);
    MakeFolder("private", 0, 0, 0700);
    MakeFile("private/keep.txt", "KEEP\n", 0, 0, 0644);
    // The board, as the README sets it up for several accounts.
    MakeFolder("bbs", 0, 0, 0755);
    // Group write without the sticky bit lets a node remove root's files here and put a link under
    // the same name, which Plant relies on. The setgid bit gives new files the board's group.
    for (const char* folder : {"bbs/doors", "bbs/text", "bbs/node1", "bbs/node2", "bbs/data"}) {
      MakeFolder(folder, 0, kBoardGroup, 02775);
    }
    std::filesystem::current_path("bbs/doors");
    testing::MakeBoard({.node = "../node1"});
    testing::WriteDropFile("../node2", "Second Node");
    // The test runs as root, so these files start as root's own. The group and the 0664 mode give
    // the nodes the access they need for a play.
    for (const char* file :
         {"qtdrlist.dat", "qtbull.ans", "../node1/DOOR.SYS", "../node2/DOOR.SYS"}) {
      ASSERT_EQ(chown(file, 0, kBoardGroup), 0);
      ASSERT_EQ(chmod(file, 0664), 0);
    }
    MakeFile("../text/doors.ans", "OLD BULLETIN\r\n", 0, kBoardGroup, 0664);
    // Copies of the real template and door list, so a link to either leads to usable contents. A
    // refusal in the rows marked 7 therefore cannot come from a malformed file.
    MakeFile("../data/art.ans", ReadFileBytes("qtbull.ans"), 0, kBoardGroup, 0664);
    MakeFile("../data/list.dat", ReadFileBytes("qtdrlist.dat"), 0, kBoardGroup, 0664);
  }

  // The mode is set by chmod because the umask would trim the one given at creation. A folder that
  // already exists is kept and only gets the new owner and mode.
  static void MakeFolder(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
    std::filesystem::create_directory(path);
    ASSERT_EQ(chown(path.c_str(), owner, group), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
  static void MakeFile(const std::string& path, const std::string& bytes, uid_t owner, gid_t group,
                       mode_t mode) {
    WriteFileBytes(path, bytes);
    ASSERT_EQ(chown(path.c_str(), owner, group), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }

  // A run as `account` (a node of group bbs), or as root.
  testing::RunOptions As(std::optional<uid_t> account, std::string program = "") const {
    // With no program named, the scratch copy of DoorTally is run; a named one, such as /bin/ln,
    // is marked as a host tool. An account adds a setpriv prefix that switches user and group and
    // leaves the board's group as the only supplementary one, so access to the shared folders
    // comes through that group alone. Without an account the run stays root.
    testing::RunOptions options;
    options.program = program.empty() ? scratch_.path() + "/doortally" : program;
    options.host_tool = !program.empty();
    if (account) {
      options.program_prefix = {"/usr/bin/setpriv", "--reuid=" + std::to_string(*account),
                                "--regid=" + std::to_string(*account),
                                "--groups=" + std::to_string(kBoardGroup), "--"};
    }
    return options;
  }
  // `link` made to name `target` by `account`, as that account's shell would.
  void Plant(std::optional<uid_t> account, const std::string& target, const std::string& link) {
    // The account running ln becomes the link's owner, which is what tells a node's link from the
    // sysop's. -f replaces a file already there, and -n keeps ln from descending into an existing
    // link to a folder. The target is stored as written, so a relative one counts from the link's
    // folder: ../private in pub/bull leads to private beside pub.
    const RunResult made = RunDoorTallyBinary({"-sfn", target, link}, As(account, "/bin/ln"));
    ASSERT_EQ(made.status, 0) << made.output;
    // is_symlink looks at the link itself, so this also holds for a link whose target does not
    // exist.
    ASSERT_TRUE(std::filesystem::is_symlink(link)) << link;
  }
  // An absolute path, which means the same file in a link's target wherever the link lies.
  std::string Scratch(const std::string& relative) const {
    return scratch_.path() + "/" + relative;
  }

  testing::ScopedTempDir scratch_;
};

struct Command {
  std::optional<uid_t> account;  // nothing: root
  std::vector<std::string> arguments;
};

// Each row plants its link, notes the bytes of the files at stake, runs its commands against them
// and then has the board restored.
TEST_F(HostileLinksTest, ANodesLinksInSharedFoldersAreRefusedBeforeAnythingIsTouched) {
  // Root can open any of the targets, so error 5 here cannot come from ordinary file permissions.
  const Command kRootRebuilds = {std::nullopt, {"/B", "../text/doors.ans"}};
  // The planting is a function so that it happens in the row's turn, after the previous row has
  // been cleared away, and not while the table is being built.
  struct Row {
    const char* what;
    std::function<void()> plant;
    std::vector<Command> runs;
    std::vector<std::string> kept;  // files that must stay as they are, or stay absent
  };
  // In the rows marked 7 the bulletin path and the template or door list are one file, so writing
  // the bulletin would destroy what it is built from. That is refused even when the link is the
  // sysop's own.
  const std::vector<Row> rows = {
      {"1: the bulletin linked to a 0644 root file in a 0700 root folder",
       [&] { Plant(kNode, Scratch("root/conf"), "../text/doors.ans"); },
       {kRootRebuilds},
       {Scratch("root/conf")}},
      {"2: a dangling bulletin link into a root-only folder, a crontab line in the template",
       [&] {
         // The link's target does not exist yet. A build that followed the link would create it
         // with this line inside, so the target has to stay absent.
         WriteFileBytes("qtbull.ans", "* * * * * root id\r\n" + std::string(testing::kRowLine));
         Plant(kNode, Scratch("root/cron.d/doortally"), "../text/doors.ans");
       },
       {kRootRebuilds},
       {Scratch("root/cron.d/doortally")}},
      {"3: the template linked to a 0600 root secret",
       [&] { Plant(kNode, Scratch("root/secret"), "qtbull.ans"); },
       {kRootRebuilds},
       {Scratch("root/secret")}},
      {"4: the door list linked to a root-only file",
       [&] { Plant(kNode, Scratch("root/shadow"), "qtdrlist.dat"); },
       {{std::nullopt, {"/C"}}, {std::nullopt, {"../node1", "1", "../text/doors.ans"}}},
       {Scratch("root/shadow")}},
      {"5: node 1 links the bulletin to node 2's private file, node 2 plays",
       [&] { Plant(kNode, Scratch("home2/private.txt"), "../text/doors.ans"); },
       {{kOtherNode, {"../node2", "1", "../text/doors.ans"}}},
       {Scratch("home2/private.txt")}},
      {"6: a link to a folder in a folder open to all, the bulletin beyond it",
       [&] { Plant(kNode, "../private", Scratch("pub/bull")); },
       {{std::nullopt, {"../node1", "1", Scratch("pub/bull/keep.txt")}}},
       {Scratch("private/keep.txt")}},
      {"7: the template linked to the bulletin path",
       [&] { Plant(kNode, "../data/art.ans", "qtbull.ans"); },
       {{std::nullopt, {"../node1", "1", "../data/art.ans"}}},
       {"../data/art.ans"}},
      {"7: the door list linked to the bulletin path",
       [&] { Plant(kNode, "../data/list.dat", "qtdrlist.dat"); },
       {{std::nullopt, {"../node1", "1", "../data/list.dat"}}},
       {"../data/list.dat"}},
      {"7: the sysop's own link from the template to the bulletin path",
       [&] { Plant(std::nullopt, "../data/art.ans", "qtbull.ans"); },
       {{std::nullopt, {"../node1", "1", "../data/art.ans"}},
        {kOtherNode, {"../node2", "1", "../data/art.ans"}}},
       {"../data/art.ans"}},
      {"7: the sysop's own link from the door list to the bulletin path",
       [&] { Plant(std::nullopt, "../data/list.dat", "qtdrlist.dat"); },
       {{std::nullopt, {"../node1", "1", "../data/list.dat"}},
        {std::nullopt, {"/B", "../data/list.dat"}}},
       {"../data/list.dat"}},
  };
  const std::string board = std::filesystem::current_path().string();
  // Kept in memory because the rows replace these files with links, and the restore at the end of
  // each row needs the first contents.
  const std::string list = ReadFileBytes("qtdrlist.dat");
  const std::string bulletin_template = ReadFileBytes("qtbull.ans");
  const std::string art = ReadFileBytes("../data/art.ans");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.plant();
    std::vector<std::string> kept = row.kept;
    kept.push_back("../text/doors.ans");  // no secret copied into it either
    // Runs parallel to kept, index by index, and is filled after planting so that it shows the
    // state the commands meet.
    std::vector<std::optional<std::string>> kept_bytes;
    for (const std::string& file : kept) kept_bytes.push_back(BytesIfAny(file));
    const std::string played_list = ReadFileBytes("qtdrlist.dat");  // through its link, if any
    // A row's commands share one planted state, which works because a refused run changes nothing
    // for the next.
    for (const Command& run : row.runs) {
      const RunResult result = RunDoorTallyBinary(run.arguments, As(run.account));
      EXPECT_EQ(result.status, 5) << run.arguments[0];
      EXPECT_EQ(result.output, kBanner + "\nERROR :FILE ACCESS DENIED\n");
      for (std::size_t i = 0; i < kept.size(); ++i) {
        EXPECT_EQ(BytesIfAny(kept[i]), kept_bytes[i]) << kept[i];
      }
      EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), played_list);  // nothing counted
      // The exact listings also catch a stray file under a name that kept does not hold, such as a
      // temporary one.
      EXPECT_EQ(testing::Listing("../text"), std::vector<std::string>{"doors.ans"});
      EXPECT_EQ(testing::Listing("../data"), (std::vector<std::string>{"art.ans", "list.dat"}));
    }
    // The board as it was, for the next row.
    for (const char* link : {"qtdrlist.dat", "qtbull.ans", "../text/doors.ans"}) {
      // remove takes away the link and not its target. Links must go before the files are
      // rewritten, or an ordinary write would pass through them.
      if (std::filesystem::is_symlink(link)) std::filesystem::remove(link);
    }
    // Only row 6 makes this link; for the others remove finds nothing and merely returns false.
    std::filesystem::remove(Scratch("pub/bull"));
    MakeFile("qtdrlist.dat", list, 0, kBoardGroup, 0664);
    MakeFile("qtbull.ans", bulletin_template, 0, kBoardGroup, 0664);
    MakeFile("../text/doors.ans", "OLD BULLETIN\r\n", 0, kBoardGroup, 0664);
    MakeFile("../data/art.ans", art, 0, kBoardGroup, 0664);
    MakeFile("../data/list.dat", list, 0, kBoardGroup, 0664);
    ASSERT_EQ(std::filesystem::current_path().string(), board);
  }
}

// The sysop's links in the board's shared folders (root's here, and the
// folder's owner is root) are followed for root and for every node alike.
TEST_F(HostileLinksTest, TheSysopsOwnLinksInSharedFoldersKeepWorking) {
  MakeFolder("../lists", 0, kBoardGroup, 02775);
  // Moving the list away frees its name for the link, and the board then reaches it only through
  // that link.
  std::filesystem::rename("qtdrlist.dat", "../lists/qtdrlist.dat");
  Plant(std::nullopt, "../lists/qtdrlist.dat", "qtdrlist.dat");
  std::filesystem::remove("../text/doors.ans");
  MakeFile("../data/doors.ans", "OLD BULLETIN\r\n", 0, kBoardGroup, 0664);
  Plant(std::nullopt, "../data/doors.ans", "../text/doors.ans");
  // Root and the node play the same door in turn, so the count must read 1 and then 2.
  int plays = 0;
  for (const std::optional<uid_t> account : {std::optional<uid_t>(), std::optional(kOtherNode)}) {
    const RunResult result = RunDoorTallyBinary(
        {account ? "../node2" : "../node1", "2", "../text/doors.ans"}, As(account));
    EXPECT_EQ(result.status, 0) << result.output;
    ++plays;
    // Door 2 on the command line is index 1 in the list.
    EXPECT_EQ(testing::ReadDoorList("../lists/qtdrlist.dat")[1].TimesPlayed, plays);
    EXPECT_NE(ReadFileBytes("../data/doors.ans").find("DARK FOREST"), std::string::npos);
    // Replacing a file by renaming onto the link's own name would turn the link into a plain file,
    // so both links must still be links after the play.
    EXPECT_TRUE(std::filesystem::is_symlink("../text/doors.ans"));
    EXPECT_TRUE(std::filesystem::is_symlink("qtdrlist.dat"));
  }
}

}  // namespace
}  // namespace doortally
