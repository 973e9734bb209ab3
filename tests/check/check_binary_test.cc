// --check on the real binary, in scratch boards: a sound board passes and
// is left exactly as it was, and each board of the table, with one fault
// planted, fails with that fault's line and no other. Other accounts are
// run through setpriv (skipped with a message when not root).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace doortally {
namespace {

using testing::RunDoorTallyBinary;
using testing::RunResult;
using testing::WriteFileBytes;

// What follows --check are a play's own three arguments: node folder, door number and bulletin, so
// the check covers that play as well as the board.
const std::vector<std::string> kPlay = {"--check", "node1", "1", "doors.ans"};

// What a folder holds, recursively: each name with its kind, size, mode and
// modification time to the nanosecond, so that any file written, made,
// touched or removed shows.
std::map<std::string, std::string> Snapshot(const std::string& dir) {
  // Keys are full paths, so two snapshots compare only when taken of the same folder. Contents are
  // not read: a rewrite of the same length shows through the modification time. The folder itself
  // has no entry, but anything made or removed in it adds or drops a key.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    struct stat info;
    // lstat describes a link itself, not its target. An ASSERT cannot stand here, as it returns
    // without a value and this function returns a map.
    EXPECT_EQ(lstat(entry.path().c_str(), &info), 0);
    std::ostringstream line;
    // The mode is written in octal; std::dec has to follow, or the size and times would come out
    // octal too.
    line << std::oct << info.st_mode << std::dec << " " << info.st_size << " "
         << info.st_mtim.tv_sec << "." << info.st_mtim.tv_nsec;
    files[entry.path().string()] = line.str();
  }
  return files;
}

// Matches at the start of a line only, so the summary or a word inside a sentence is not counted.
// The lines stay in the order of the output, which the test that reads found[1] relies on.
std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& start) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(start)) lines.push_back(line);
  }
  return lines;
}

// A sound board: the test board with a full template, a bulletin and the
// lock files that the first build made.
void MakeSoundBoard() {
  // The closing reset, ESC[0m, matters: a template that ends with colours set is itself a fault.
  // One row line serves the two doors in use, so the template is repeated, which is also why it
  // must not clear the screen at its top.
  testing::MakeBoard({.bulletin_template = "\x1b[1;37mTOP\r\n"
                                           "000 AAAAAAAAAAAAAAAAAAAAAAAAA TTTTTT DDDDDDDD "
                                           "PPPPPPPPPPPPPPPPPPPPPP\r\n"
                                           "END\x1b[0m\r\n"});
  // Runs once the board is complete, since it makes doors.ans and the lock files that later rows
  // chmod, remove or replace. A failed ASSERT leaves only this helper, so the calling test would
  // run on and fail further down.
  const RunResult built = RunDoorTallyBinary({"/B", "doors.ans"});
  ASSERT_EQ(built.status, 0) << built.output;
}

// Gives each test a fresh scratch folder as its working directory; the relative names in the
// tests, and those the program uses, depend on it.
class CheckTest : public ::testing::Test {
 protected:
  testing::ScopedTempDir dir_;
};

// Tries three ways to call the check: the board alone, with a play given by its node folder, and
// with one given by the drop file's path.
TEST_F(CheckTest, ASoundBoardPassesAndIsLeftExactlyAsItWas) {
  MakeSoundBoard();
  const std::vector<std::string> drop_file_named = {"--check", "node1/DOOR.SYS", "1", "doors.ans"};
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--check"}, kPlay, drop_file_named}) {
    const auto before = Snapshot(dir_.path());
    const RunResult run = RunDoorTallyBinary(arguments);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(LinesStartingWith(run.output, "FAULT").empty()) << run.output;
    EXPECT_NE(run.output.find("--check: 0 faults"), std::string::npos) << run.output;
    EXPECT_EQ(Snapshot(dir_.path()), before) << "a check changed the board";
  }
  const RunResult play = RunDoorTallyBinary(kPlay);
  EXPECT_NE(play.output.find("door 1: is \"KEEP\", played 0 times"), std::string::npos)
      << play.output;
  EXPECT_NE(play.output.find("node1/DOOR.SYS: a play records the caller \"NIGHT OWL"),
            std::string::npos)
      << play.output;
}

// No /B run comes first here, so doors.ans and the lock files are absent. The check has to report
// that as no fault, with status 0, and must not create them as a play would.
TEST_F(CheckTest, ABoardWithoutLockFilesOrBulletinGetsNoneFromTheCheck) {
  testing::MakeBoard();
  const auto before = Snapshot(dir_.path());
  const RunResult run = RunDoorTallyBinary(kPlay);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("doors.ans: does not exist yet: the first play makes it"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(Snapshot(dir_.path()), before) << "a check made a file";
}

// One row of the table. plant runs in the scratch board after it was made sound, arguments go to
// the program, and line is text that must occur in the single FAULT line, not the whole of it.
struct Fault {
  const char* what;
  std::function<void()> plant;
  std::vector<std::string> arguments;  // after a sound board is made
  std::string line;                    // in the one FAULT line
  std::vector<std::string> environment = {};
};

// Holds all five placeholders at their exact lengths and no line end, so each template adds its
// own CR LF and the line numbers in the expected faults can be counted from the text.
const std::string kRow = "000 AAAAAAAAAAAAAAAAAAAAAAAAA TTTTTT DDDDDDDD PPPPPPPPPPPPPPPPPPPPPP";

void Template(const std::string& text) { WriteFileBytes("qtbull.ans", text); }

TEST_F(CheckTest, EachFaultOfTheTableFailsTheCheckWithItsOwnLine) {
  // Widths are one over the 80 columns: 81 dashes, or X, a move of 79 and Y, 1 + 79 + 1 = 81. The
  // board has doors 1 and 2 in use, so door 3 is the free one and 20 lies past it. Rows about a
  // node, door or bulletin pass a play's arguments; faults in the list or the template need only a
  // bare --check.
  const std::vector<Fault> faults = {
      {"no door list",
       [] { std::filesystem::remove("qtdrlist.dat"); },
       {"--check"},
       "qtdrlist.dat: no door list here in any letter case"},
      {"no template",
       [] { std::filesystem::remove("qtbull.ans"); },
       {"--check"},
       "qtbull.ans: no bulletin template here in any letter case"},
      {"a line wider than the screen",
       [] { Template(kRow + "\r\n" + std::string(81, '-') + "\r\n"); },
       {"--check"},
       "qtbull.ans: line 2 is 81 columns wide"},
      {"a cursor move that takes the line past the screen",
       [] { Template(kRow + "\r\nX\x1b[79CY\r\n"); },
       {"--check"},
       "qtbull.ans: line 2 is 81 columns wide"},
      {"a clear in the middle",
       [] { Template("TOP\r\n\x1b[2J" + kRow + "\r\n"); },
       {"--check"},
       "qtbull.ans: line 2 clears the screen"},
      {"a clear at the top of a template the doors repeat",
       [] { Template("\x1b[2JTOP\r\n" + kRow + "\r\n"); },
       {"--check"},
       "line 1 clears the screen, and the 2 doors in use take 2 passes"},
      {"colours left set",
       [] { Template(kRow + "\r\n\x1b[1;33mEND\r\n"); },
       {"--check"},
       "the template ends with colours set (last on line 2)"},
      {"a name placeholder one A short",
       [] { Template("000 AAAAAAAAAAAAAAAAAAAAAAAA TTTTTT DDDDDDDD PPPPPPPPPPPPPPPPPPPPPP\r\n"); },
       {"--check"},
       "line 1 has a run of 24 A"},
      {"a year that makes a row line",
       [] { Template("(C) 2000\r\n" + kRow + "\r\n"); },
       {"--check"},
       "line 1 holds 000 and so is a row line, but no other placeholder"},
      {"a placeholder outside a row line",
       [] { Template(kRow + "\r\nLAST: PPPPPPPPPPPPPPPPPPPPPP\r\n"); },
       {"--check"},
       "line 2 holds the placeholder of the last player (22 P) but no 000"},
      {"no row line",
       [] { Template("TOP\r\nEND\r\n"); },
       {"--check"},
       "qtbull.ans: no row line (a line holding 000)"},
      {"a leftover that no run removes",
       [] { WriteFileBytes(".qtdrlist.dat.tmp.77", "x"); },
       {"--check"},
       ".qtdrlist.dat.tmp.77: a leftover under a temporary name of qtdrlist.dat"},
      {"a leftover of the list's backup",
       [] { WriteFileBytes(".qtdrlist.bak.tmp.99", "x"); },
       {"--check"},
       ".qtdrlist.bak.tmp.99: a leftover under a temporary name of qtdrlist.bak"},
      {"a folder under the bulletin's temporary name",
       [] { std::filesystem::create_directory(".doors.ans.tmp"); }, kPlay,
       ".doors.ans.tmp: a folder under a temporary name of doors.ans"},
      {"a template anyone may write",
       [] { chmod("qtbull.ans", 0646); },
       {"--check"},
       "qtbull.ans: every account on this machine may write it"},
      {"a node folder anyone may write (a planted drop file names any caller)",
       [] { chmod("node1", 0777); }, kPlay, "node1: every account on this machine may write it"},
      {"a lock file that readers may open",
       [] { chmod(".qtdrlist.dat.lock", 0666); },
       {"--check"},
       ".qtdrlist.dat.lock: the lock file is"},
      {"a folder in the lock file's place",
       [] {
         // The lock file the first build made has to go first: a folder cannot be made under a
         // name that a file holds.
         std::filesystem::remove(".doors.ans.lock");
         std::filesystem::create_directory(".doors.ans.lock");
       },
       kPlay, ".doors.ans.lock: the lock file's name is held by something else"},
      {"a door past the first free door",
       [] {},
       {"--check", "node1", "20", "doors.ans"},
       "door 20: lies past the first free door, door 3"},
      {"the free door itself",
       [] {},
       {"--check", "node1", "3", "doors.ans"},
       "door 3: is a free door"},
      {"a door outside 1 to 999",
       [] {},
       {"--check", "node1", "1000", "doors.ans"},
       "door 1000: is door number 1000, outside 1 to 999"},
      {"no drop file", [] { std::filesystem::remove("node1/DOOR.SYS"); }, kPlay,
       "node1: holds no DOOR.SYS or DOOR32.SYS"},
      {"a drop file of no known layout as argument 1",
       [] { WriteFileBytes("node1/caller.txt", testing::DropFileBytes("Night Owl")); },
       {"--check", "node1/caller.txt", "1", "doors.ans"},
       "node1/caller.txt: is a file named neither DOOR.SYS nor DOOR32.SYS"},
      {"no node folder",
       [] {},
       {"--check", "node9", "1", "doors.ans"},
       "node9: does not exist: the play ends with error 3"},
      {"a drop file without the caller's line",
       [] { WriteFileBytes("node1/DOOR.SYS", "COM1:\r\n"); }, kPlay,
       "node1/DOOR.SYS: gives no caller"},
      {"a bulletin path naming the door list",
       [] {},
       {"--check", "node1", "1", "./QTDRLIST.DAT"},
       "./QTDRLIST.DAT: names the door list, the template or a lock file"},
      {"a bulletin in a missing folder",
       [] {},
       {"--check", "node1", "1", "text/doors.ans"},
       "text/doors.ans: its folder text does not exist"},
      {"a play's arguments cut short (no play is made of them)",
       [] {},
       {"--check", "node1", "1"},
       "--check: takes nothing, or a play's three arguments"},
      {"a wrong caller setting",
       [] {},
       {"--check"},
       "DOORTALLY_CALLER: is nick: every play ends with status 78",
       {"DOORTALLY_CALLER=nick"}},
      {"a short list with no free door",
       [] {
         WriteFileBytes("qtdrlist.dat", testing::DoorListBytes(std::vector<DoorRecord>(
                                            10, testing::DoorListWithNames({"KEEP"})[0])));
       },
       {"--check"},
       "qtdrlist.dat: holds 10 records and no free door before its end"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // A board of its own for each row keeps the planted fault away from the next one; with two
    // faults at once the count of one below would not hold.
    const testing::ScopedTempDir board;
    MakeSoundBoard();
    fault.plant();
    // Taken after the plant, so that only what the check itself changes shows.
    const auto before = Snapshot(board.path());
    testing::RunOptions options;
    options.environment = fault.environment;
    const RunResult run = RunDoorTallyBinary(fault.arguments, options);
    EXPECT_EQ(run.status, 1) << run.output;
    const std::vector<std::string> found = LinesStartingWith(run.output, "FAULT");
    // ASSERT, as found[0] is read next; a failure here ends the test, and the rows after it are
    // not tried.
    ASSERT_EQ(found.size(), 1u) << run.output;
    EXPECT_NE(found[0].find(fault.line), std::string::npos) << run.output;
    EXPECT_NE(found[0].find(". Fix: "), std::string::npos) << found[0];
    EXPECT_EQ(Snapshot(board.path()), before) << "a check changed the board";
  }
}

// Two names that differ only in case need a file system that tells them apart. Both findings are
// notes, which leave the status at 0: a run goes on with qtbull.ans and DOOR.SYS.
TEST_F(CheckTest, ASecondSpellingAndADoor32BesideADoorSysAreNotedNotFaulted) {
  MakeSoundBoard();
  WriteFileBytes("QTBULL.ANS", "OLD\r\n");
  WriteFileBytes("node1/door32.sys", "0\r\n0\r\n0\r\nX\r\n0\r\nREAL NAME\r\nHANDLE\r\n");
  const RunResult run = RunDoorTallyBinary(kPlay);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("note  QTBULL.ANS: another spelling of qtbull.ans that no run reads"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("note  node1/door32.sys: is not read: node1/DOOR.SYS beside it is"),
            std::string::npos)
      << run.output;
}

// The record keeps the caller's |07 and puts the name in capitals, while the text shown is
// reported separately; the search stops at the opening quote of what is shown. A setting left out
// is reported as unset.
TEST_F(CheckTest, TheCallerIsShownAsThePlayWouldRecordItUnderTheSettings) {
  testing::MakeBoard({.caller = "Pipe|07Man"});
  testing::RunOptions options;
  options.environment = {"DOORTALLY_CODES=pipe"};
  const RunResult run = RunDoorTallyBinary(kPlay, options);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("a play records the caller \"PIPE|07MAN\", shown as \""),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("(DOORTALLY_CALLER unset, DOORTALLY_CODES=pipe)"), std::string::npos)
      << run.output;
}

// A doortally.ini that sets up everything: the history, a web page of the
// door bulletin and a further bulletin with a template of its own.
const std::string kTopTemplate = "RRR 000 AAAAAAAAAAAAAAAAAAAAAAAAA NNNNNN\r\n";
// Leaves keep_days out, so the check reports 400 days for it without being told, and sets
// least_seconds to 30, which shows in the same line.
const std::string kSoundConfig =
    "[history]\nfile = plays.jsonl\nleast_seconds = 30\n"
    "[door bulletin]\nweb_page = doors.html\n"
    "[bulletin top]\ntemplate = qttop.ans\noutput = top.ans\norder = plays\n";

void MakeConfiguredBoard(const std::string& config = kSoundConfig) {
  MakeSoundBoard();
  WriteFileBytes("qttop.ans", kTopTemplate);
  WriteFileBytes("doortally.ini", config);
  ASSERT_EQ(chmod("doortally.ini", 0644), 0);
}

TEST_F(CheckTest, ASoundDoortallyIniPassesWithWhatItSetsUpAndIsLeftExactlyAsItWas) {
  MakeConfiguredBoard();
  // The order matters: both turns share one board, and the second adds a play that makes the
  // history and top.ans, turning their notes into ok lines.
  for (const bool played : {false, true}) {
    SCOPED_TRACE(played ? "after a play" : "before any play");
    if (played) {
      ASSERT_EQ(RunDoorTallyBinary({"node1", "1", "doors.ans"}).status, 0);
    }
    const auto before = Snapshot(dir_.path());
    const RunResult run = RunDoorTallyBinary(kPlay);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(LinesStartingWith(run.output, "FAULT").empty()) << run.output;
    EXPECT_EQ(Snapshot(dir_.path()), before) << "a check changed the board";
    // The owner is expected as root:root, so the files have to be made by root.
    EXPECT_NE(run.output.find("doortally.ini: root:root 0644, obeyed: the history in plays.jsonl, "
                              "its lines kept 400 days (keep_days); a run shorter than 30 s is "
                              "not counted (least_seconds)"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("qttop.ans: root:root 0644, 1 lines, 1 row lines; its 2 rows of "
                              "doors take 2 passes"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(played ? "ok    plays.jsonl: root:root 0644, "
                                     : "note  plays.jsonl: does not exist yet"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(played ? "ok    top.ans: the output of [bulletin top]; a play of "
                                       "this account replaces it"
                                     : "note  top.ans: the output of [bulletin top]; does not "
                                       "exist yet"),
              std::string::npos)
        << run.output;
  }
}

// Each fault of doortally.ini is one FAULT line, and a play then ends as
// the line says it does.
TEST_F(CheckTest, EachFaultOfDoortallyIniIsItsLineAndThePlayEndsAsItSays) {
  // Pairs what the check says with what happens: line must open the one FAULT line, and
  // play_status is the exit status of a real play on the same board.
  struct ConfigFault {
    const char* what;
    std::string config;
    std::function<void()> plant;
    std::string line;  // in the one FAULT line
    int play_status;
  };
  // A configuration that is malformed or contradicts itself ends a play with 78, an absent
  // template with 2, an absent folder with 3, and a file refused for its rights or its name with
  // 5. A placeholder of 5 N for 6 is still a fault for the check, but the play runs and ends with
  // 0.
  const std::vector<ConfigFault> faults = {
      {"a malformed line", "[history]\nfile = plays.jsonl\nkeep_days = many\n", [] {},
       "FAULT doortally.ini line 3: keep_days takes a whole number from 1 to 36600, not \"many\"",
       78},
      {"a bulletin whose rows cannot be ordered so",
       "[bulletin c]\ntemplate = qttop.ans\noutput = c.ans\nshows = callers\norder = recent\n",
       [] {}, "FAULT doortally.ini: [bulletin c] shows callers, whom order = recent cannot rank",
       78},
      {"a doortally.ini that others may write", kSoundConfig, [] { chmod("doortally.ini", 0666); },
       "FAULT doortally.ini: is not obeyed: accounts besides its owner may change it", 5},
      {"a further bulletin without its template", kSoundConfig,
       [] { std::filesystem::remove("qttop.ans"); },
       "FAULT qttop.ans: the template of [bulletin top] is not there in any letter case", 2},
      {"a placeholder one letter short in a further template", kSoundConfig,
       [] { WriteFileBytes("qttop.ans", "RRR 000 AAAAAAAAAAAAAAAAAAAAAAAAA NNNNN\r\n"); },
       "FAULT qttop.ans: line 1 has a run of 5 N where the plays in the period takes exactly 6 N",
       0},
      {"a history in a missing folder", "[history]\nfile = logs/plays.jsonl\n", [] {},
       "FAULT logs/plays.jsonl: its folder logs does not exist", 3},
      {"a history that is the door list", "[history]\nfile = QTDRLIST.DAT\n", [] {},
       "FAULT QTDRLIST.DAT: names the door list, doortally.ini, a template or a lock file", 5},
      {"a history with a second name", "[history]\nfile = plays.jsonl\n",
       [] {
         // A hard link needs a file to point to, so the history is made, empty, before its second
         // name.
         WriteFileBytes("plays.jsonl", "");
         std::filesystem::create_hard_link("plays.jsonl", "other.jsonl");
       },
       "FAULT plays.jsonl: has other names (hard links)", 5},
      {"a web page that names the template", "[door bulletin]\nweb_page = ./QTBULL.ANS\n", [] {},
       "FAULT ./QTBULL.ANS: names one of the board's own files", 5},
      {"two outputs on one file",
       kSoundConfig + "[bulletin again]\ntemplate = qttop.ans\n"
                      "output = ./doors.html\n",
       [] {}, "FAULT doors.html: two outputs of the board name this file", 5},
  };
  for (const ConfigFault& fault : faults) {
    SCOPED_TRACE(fault.what);
    const testing::ScopedTempDir board;
    MakeConfiguredBoard(fault.config);
    // The plant comes last, as MakeConfiguredBoard writes qttop.ans and sets the mode of
    // doortally.ini, and would undo it.
    fault.plant();
    const auto before = Snapshot(board.path());
    const RunResult run = RunDoorTallyBinary(kPlay);
    EXPECT_EQ(run.status, 1) << run.output;
    const std::vector<std::string> found = LinesStartingWith(run.output, "FAULT");
    ASSERT_EQ(found.size(), 1u) << run.output;
    EXPECT_TRUE(found[0].starts_with(fault.line)) << found[0];
    EXPECT_NE(found[0].find(". Fix: "), std::string::npos) << found[0];
    EXPECT_EQ(Snapshot(board.path()), before) << "a check changed the board";
    // Comes after the snapshots are compared, because a play changes the board.
    EXPECT_EQ(RunDoorTallyBinary({"node1", "1", "doors.ans"}).status, fault.play_status);
  }
}

// A board set up for several node accounts (README: folders root:bbs
// g+rwxs, files g+rw), with the nodes run through setpriv.
class SharedBoardCheckTest : public ::testing::Test {
 protected:
  // Lays out doors and text side by side under the scratch folder and moves into doors, so the
  // tests name the bulletin ../text/doors.ans. The files are made first as root and then handed to
  // the board's group, since handing them over takes root's rights.
  void SetUp() override {
    // Stands first, since the chown calls and setpriv below need root; a skip in SetUp also keeps
    // the test body from running.
    SKIP_UNLESS_OTHER_ACCOUNTS();
    ASSERT_EQ(chmod(".", 0755), 0);
    // The copy lies where the nodes can reach it, whatever the rights of the build folder are.
    std::filesystem::copy_file(DOORTALLY_BINARY, "doortally");
    for (const char* folder : {"doors", "text"}) {
      std::filesystem::create_directory(folder);
      ASSERT_EQ(chown(folder, 0, testing::kBoardGroup), 0);
      // The leading 2 is the set-group-ID bit: what is made in these folders takes the board's
      // group, whichever account makes it.
      ASSERT_EQ(chmod(folder, 02775), 0);
    }
    std::filesystem::current_path("doors");
    MakeSoundBoard();
    // A second build, as MakeSoundBoard's own put doors.ans beside the list and the tests use the
    // one in ../text.
    const RunResult built = RunDoorTallyBinary({"/B", "../text/doors.ans"});
    ASSERT_EQ(built.status, 0) << built.output;
    ASSERT_EQ(chown("node1", testing::kNode, testing::kBoardGroup), 0);
    ASSERT_EQ(chown("node1/DOOR.SYS", testing::kNode, testing::kBoardGroup), 0);
    for (const char* file : {"qtdrlist.dat", "qtbull.ans", "../text/doors.ans",
                             ".qtdrlist.dat.lock", "../text/.doors.ans.lock"}) {
      ASSERT_EQ(chown(file, 0, testing::kBoardGroup), 0) << file;
      ASSERT_EQ(chmod(file, file[0] == '.' || file[3] == '.' ? 0660 : 0664), 0) << file;
    }
  }

  // setpriv's words for a run as the node, in the board's group.
  static std::vector<std::string> NodePrefix() {
    // The node's own group is its account number, so what it may do to root's files comes from the
    // board's group alone, or from the rights of everyone. The -- ends setpriv's options before
    // the program and its arguments.
    const std::string node = std::to_string(testing::kNode);
    return {"/usr/bin/setpriv", "--reuid=" + node, "--regid=" + node,
            "--groups=" + std::to_string(testing::kBoardGroup), "--"};
  }

  // The program is named by its full path, since the working directory is doors and not the folder
  // that holds it. With as_node false it runs as the test's own account, root.
  RunResult Check(bool as_node) const {
    testing::RunOptions options;
    options.program = dir_.path() + "/doortally";
    if (as_node) {
      options.program_prefix = NodePrefix();
    }
    return RunDoorTallyBinary({"--check", "node1", "1", "../text/doors.ans"}, options);
  }

  testing::ScopedTempDir dir_;
};

// Root gets past file modes, so a pass as root alone would not show that a node can play; the two
// runs have to agree.
TEST_F(SharedBoardCheckTest, TheSetUpOfTheReadmePassesForRootAndForANode) {
  for (const bool as_node : {false, true}) {
    SCOPED_TRACE(as_node ? "as node 1" : "as root");
    const RunResult run = Check(as_node);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(LinesStartingWith(run.output, "FAULT").empty()) << run.output;
  }
}

// What the check says of a bulletin folder closed to the nodes is what a
// node's play then does: a bulletin there is rewritten in place (a note),
// and with none there yet the play ends with error 5 (a fault).
TEST_F(SharedBoardCheckTest, ABulletinFolderClosedToTheNodesIsANoteOrAFaultAsTheirPlaysFareThere) {
  // Takes away the group's right to write the folder and the set-group-ID bit, while the bulletin
  // in it stays writable for the group.
  ASSERT_EQ(chmod("../text", 0755), 0);
  testing::RunOptions node;
  node.program = dir_.path() + "/doortally";
  node.program_prefix = NodePrefix();
  // The turn with the bulletin comes first, as the other removes it for good.
  for (const bool bulletin_there : {true, false}) {
    SCOPED_TRACE(bulletin_there ? "a bulletin there" : "no bulletin yet");
    if (!bulletin_there) {
      std::filesystem::remove("../text/doors.ans");
      std::filesystem::remove("../text/.doors.ans.lock");
    }
    for (const bool as_node : {false, true}) {
      SCOPED_TRACE(as_node ? "as node 1" : "as root");
      const auto before = Snapshot(dir_.path());
      const RunResult run = Check(as_node);
      const std::vector<std::string> faults = LinesStartingWith(run.output, "FAULT");
      EXPECT_EQ(Snapshot(dir_.path()), before);
      if (bulletin_there) {
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(faults.empty()) << run.output;
        const std::vector<std::string> notes = LinesStartingWith(run.output, "note  ../text: ");
        ASSERT_EQ(notes.size(), 1u) << run.output;
        EXPECT_NE(notes[0].find("may write the bulletin but not this folder (root:4100 0755): "
                                "their plays rewrite it in place"),
                  std::string::npos)
            << notes[0];
        EXPECT_NE(notes[0].find("Fix: chmod g+wx ../text"), std::string::npos) << notes[0];
      } else {
        EXPECT_EQ(run.status, 1) << run.output;
        ASSERT_EQ(faults.size(), 1u) << run.output;
        EXPECT_NE(faults[0].find("FAULT ../text: "), std::string::npos) << faults[0];
        EXPECT_NE(faults[0].find("may not write and enter it (root:4100 0755), and the first "
                                 "play makes the bulletin in this folder"),
                  std::string::npos)
            << faults[0];
        EXPECT_NE(faults[0].find("Fix: chmod g+wx ../text"), std::string::npos) << faults[0];
      }
    }
    const RunResult played = RunDoorTallyBinary({"node1", "1", "../text/doors.ans"}, node);
    EXPECT_EQ(played.status, bulletin_there ? 0 : 5) << played.output;
  }
}

TEST_F(SharedBoardCheckTest, ANodesLinkInASharedFolderIsTheLinkRulesRefusal) {
  testing::RunOptions node;
  node.program = "/bin/ln";
  node.host_tool = true;
  node.program_prefix = NodePrefix();
  // The -f removes the bulletin so that the link can take its name, which works because the group
  // may write ../text. The target counts from ../text, where no qtbull.ans lies, so the link leads
  // nowhere.
  const RunResult planted = RunDoorTallyBinary({"-sfn", "qtbull.ans", "../text/doors.ans"}, node);
  ASSERT_EQ(planted.status, 0) << planted.output;
  const RunResult run = Check(false);
  EXPECT_EQ(run.status, 1) << run.output;
  const std::vector<std::string> found = LinesStartingWith(run.output, "FAULT");
  ASSERT_EQ(found.size(), 1u) << run.output;
  EXPECT_NE(found[0].find("../text/doors.ans: a symbolic link on its way"), std::string::npos)
      << found[0];
  EXPECT_NE(found[0].find("the link rule refuses it"), std::string::npos) << found[0];
}

TEST_F(SharedBoardCheckTest, AListLockFileLeftToRootIsAFaultForTheNodes) {
  // With 0600 root alone can open the lock file, and the check reports two things: the node cannot
  // read and write it, and the mode is not 0660.
  ASSERT_EQ(chmod(".qtdrlist.dat.lock", 0600), 0);
  const RunResult run = Check(true);
  EXPECT_EQ(run.status, 1) << run.output;
  const std::vector<std::string> found = LinesStartingWith(run.output, "FAULT");
  ASSERT_EQ(found.size(), 2u) << run.output;
  EXPECT_NE(found[0].find(
                ".qtdrlist.dat.lock: 4001, the accounts of group 4100 may not read and write it"),
            std::string::npos)
      << found[0];
  EXPECT_NE(found[1].find(".qtdrlist.dat.lock: the lock file is root:4100 0600"), std::string::npos)
      << found[1];
  EXPECT_NE(found[1].find("chmod 0660 .qtdrlist.dat.lock"), std::string::npos) << found[1];
}

TEST_F(SharedBoardCheckTest, TheSysopsLinkInAFolderANodeOwnsIsAFaultThatRootsRunWouldMiss) {
  // The folder now belongs to the node, while the link made below belongs to root. The link is
  // refused to the nodes and not to root, so a check run as root has to speak for group 4100.
  ASSERT_EQ(chown("../text", testing::kNode, testing::kBoardGroup), 0);
  // The real bulletin stays in the folder under another name, so the link has a target and only
  // who owns link and folder is at issue.
  std::filesystem::rename("../text/doors.ans", "../text/real.ans");
  std::filesystem::create_symlink("real.ans", "../text/doors.ans");  // root's own
  const RunResult run = Check(false);
  EXPECT_EQ(run.status, 1) << run.output;
  const std::vector<std::string> found = LinesStartingWith(run.output, "FAULT");
  ASSERT_EQ(found.size(), 1u) << run.output;
  EXPECT_NE(found[0].find("../text/doors.ans: a symbolic link of root in ../text (4001:4100 2775)"),
            std::string::npos)
      << found[0];
  EXPECT_NE(found[0].find("refuses it to the accounts of group 4100"), std::string::npos)
      << found[0];
  // What the check said is what a node's play meets.
  testing::RunOptions node;
  node.program = dir_.path() + "/doortally";
  node.program_prefix = NodePrefix();
  EXPECT_EQ(RunDoorTallyBinary({"node1", "1", "../text/doors.ans"}, node).status, 5);
}

// A history the nodes cannot append to, or whose folder they cannot write,
// is a fault before any play, and their plays are then counted and end with
// error 5.
TEST_F(SharedBoardCheckTest, AHistoryOrItsFolderClosedToTheBoardsGroupIsAFaultAsTheirPlaysFare) {
  // close runs after doortally.ini is written and makes the history or its folder as root. where
  // must open the FAULT line; found may stand anywhere in it.
  struct Closed {
    const char* what;
    std::string history;  // as doortally.ini names it
    std::function<void()> close;
    std::string where;  // the one FAULT line's
    std::string found;  // in it, after the accounts that play
  };
  const std::vector<Closed> cases = {
      {"a folder the group may not write", "../logs/plays.jsonl",
       [] {
         // Made by root outside the set-group-ID folders, so it is root:root and the nodes have
         // neither the owner's nor the group's rights there.
         std::filesystem::create_directory("../logs");
         ASSERT_EQ(chmod("../logs", 0755), 0);
       },
       "FAULT ../logs: ",
       "the accounts of group 4100 may not write and enter it (root:root 0755), and the first "
       "play makes the history here"},
      {"a history the group may not write", "../text/plays.jsonl",
       [] {
         // The folder ../text hands its group on, so this file is root:4100; with 0644 the group
         // can read it but not append.
         WriteFileBytes("../text/plays.jsonl", "");
         ASSERT_EQ(chmod("../text/plays.jsonl", 0644), 0);
       },
       "FAULT ../text/plays.jsonl: ",
       "the accounts of group 4100 may not read and write it (root:4100 0644), and every play "
       "appends its line to it"},
  };
  testing::RunOptions node;
  node.program = dir_.path() + "/doortally";
  node.program_prefix = NodePrefix();
  for (const Closed& closed : cases) {
    SCOPED_TRACE(closed.what);
    WriteFileBytes("doortally.ini", "[history]\nfile = " + closed.history + "\n");
    ASSERT_EQ(chmod("doortally.ini", 0644), 0);
    closed.close();
    for (const bool as_node : {false, true}) {
      SCOPED_TRACE(as_node ? "as node 1" : "as root");
      const auto before = Snapshot(dir_.path());
      const RunResult run = Check(as_node);
      EXPECT_EQ(run.status, 1) << run.output;
      const std::vector<std::string> found = LinesStartingWith(run.output, "FAULT");
      ASSERT_EQ(found.size(), 1u) << run.output;
      EXPECT_TRUE(found[0].starts_with(closed.where)) << found[0];
      EXPECT_NE(found[0].find(closed.found), std::string::npos) << found[0];
      EXPECT_NE(found[0].find("[a play ends with error 5"), std::string::npos) << found[0];
      EXPECT_EQ(Snapshot(dir_.path()), before) << "a check changed the board";
    }
    // Runs after both checks, so that what they foretold is set against a real play by the node.
    const RunResult played = RunDoorTallyBinary({"node1", "1", "../text/doors.ans"}, node);
    EXPECT_EQ(played.status, 5) << played.output;
  }
}

}  // namespace
}  // namespace doortally
