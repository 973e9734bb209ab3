// The real binary, run as a board runs it, in a scratch directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "shell/usage.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::DoorListBytes;
using testing::DoorListWithNames;
using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::ScopedTempDir;
using testing::WriteFileBytes;

// As the user reads them: after /E and /C the same words, spaced and
// punctuated a little differently.
const std::string kStartup = "DoorTally 1.0 - Copyright (C) 2026 by Lantern Hill Software\n";
// A successful /C ends with this line alone. A /C that fails prints the error report instead,
// which starts with kStartup as it does for a failed play.
const std::string kClosing = "DoorTally 1.0  Copyright (C) 2026 by Lantern Hill Software.\n";

// No blank follows the colon. Tests compare the whole standard output with this text, so a stray
// extra line fails them too.
std::string ErrorReport(const std::string& text) { return kStartup + "ERROR :" + text + "\n"; }

// A board: a door list with three named doors, a node with DOOR.SYS, a template.
class BoardTest : public ::testing::Test {
 protected:
  // The first record gets a count of 41 and an old caller, so one play shows as 42 and as a
  // changed name. The caller is written in lower case because the program stores it in upper case,
  // as NIGHT OWL.
  void SetUp() override {
    records_ = DoorListWithNames({"GALAXY OF CRAGS      ", "DARK FOREST          ", "KEEP"});
    records_[0].TimesPlayed = 41;
    records_[0].LastPlayer = "OLD CALLER";
    testing::MakeBoard({.doors = records_, .caller = "night owl"});
  }

  // The relative file names in these tests lie in this scratch folder. It must exist before SetUp
  // writes the board, which holds because members are constructed first. Each test gets a new
  // fixture, so a test may damage its files freely.
  ScopedTempDir dir_;
  // What SetUp wrote, kept in memory. Runs of the binary change the file and not this vector, so a
  // test has to read the file again to see their effect.
  std::vector<DoorRecord> records_;
};

TEST_F(BoardTest, CommandLinesThatSelectNoModeTouchNothing) {
  const std::string before = ReadFileBytes("qtdrlist.dat");
  // These are near misses of real modes: the wrong letter case, a word too many or too few, or
  // words made of blanks, which select nothing.
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"/e"},
      {"/c"},
      {"/EDIT"},
      {"E"},
      {"/E", "x"},
      {"/C", "x"},
      {"node1", "1"},
      {"node1", "1", "bull.ans", "extra"},
      {"  ", ""},
      {"/B"},
      {"/b", "bull.ans"},
      {"/B", "bull.ans", "x", "y"},
      {"/?", "x"},
      {"-H"},
      {"--HELP"},
      {"-help"},
      {"--version", "x"},
      {"-v"},
  };
  for (const auto& line : lines) {
    const testing::RunResult run = RunDoorTallyBinary(line);
    // Status and standard output are the same here as after a good play, so they cannot show that
    // nothing happened. The comparison of the door list and the check for bull.ans after the loop
    // do that.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kStartup);
  }
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), before);
  EXPECT_FALSE(testing::FileExists("bull.ans"));
}

TEST_F(BoardTest, HelpAndVersionTouchNothing) {
  const std::string before = ReadFileBytes("qtdrlist.dat");
  std::string usage = kStartup;
  for (std::string_view line : kUsageLines) {
    EXPECT_LT(line.size(), 80u) << line;  // fits the screen
    usage += std::string(line) + "\n";
  }
  for (const char* word : {"/?", "-h", "--help"}) {
    const testing::RunResult run = RunDoorTallyBinary({word});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, usage) << word;
  }
  const testing::RunResult version = RunDoorTallyBinary({"--version"});
  EXPECT_EQ(version.status, 0);
  // The version line comes without the banner, so a script can read it directly. DOORTALLY_VERSION
  // has to be a string literal, since it is joined to its neighbours at compile time.
  EXPECT_EQ(version.output, "doortally " DOORTALLY_VERSION "\n");
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), before);
  EXPECT_FALSE(testing::FileExists("bull.ans"));
}

// DOORTALLY_CALLER on three kinds of node: a DOOR.SYS with a handle on line
// 36, a Linux board's door32.sys only (LF), and a DOOR.SYS of ten lines.
TEST_F(BoardTest, TheCallerSettingChoosesTheNameAndAWrongValueTouchesNothing) {
  std::filesystem::create_directory("space");
  std::filesystem::copy_file(testing::TestDataPath("real/doorsys/space-ace/DOOR.SYS"),
                             "space/DOOR.SYS");
  std::filesystem::create_directory("mystic");
  // The name is UTF-8 here and CP437 in the door list: the bytes C3 B6, a small o with umlaut, end
  // up as the single byte 99, the capital. The two name lines differ, so the rows below can tell
  // which one was taken.
  WriteFileBytes(
      "mystic/door32.sys",
      "2\n5\n38400\nMystic BBS 1.12\n42\nJ\xC3\xB6rg Schmidt\nj\xC3\xB6rg\n20\n55\n1\n3\n");
  struct Row {
    const char* setting;  // nullptr: unset
    const char* node;
    const char* stored;
  };
  // With the setting unset or empty, DOOR.SYS yields the real name and door32.sys the handle. The
  // last row asks node1 for a handle that its ten lines do not hold, and the run falls back to the
  // caller's name instead of failing.
  const Row rows[] = {
      {nullptr, "space", "BEAN ZILLA"},      {"handle", "space", "SYSOP"},
      {"real", "space", "BEAN ZILLA"},       {"", "space", "BEAN ZILLA"},
      {nullptr, "mystic", "J\x99RG"},        {"handle", "mystic", "J\x99RG"},
      {"real", "mystic", "J\x99RG SCHMIDT"}, {"handle", "node1", "NIGHT OWL"},
  };
  for (const Row& row : rows) {
    testing::RunOptions options;
    // An entry without an equals sign removes the variable, so a value in the environment of
    // whoever runs the tests cannot reach the binary.
    options.environment = {row.setting ? std::string("DOORTALLY_CALLER=") + row.setting
                                       : std::string("DOORTALLY_CALLER")};
    const testing::RunResult run = RunDoorTallyBinary({row.node, "1", "bull.ans"}, options);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].LastPlayer.view(), row.stored)
        << (row.setting ? row.setting : "unset") << " " << row.node;
  }
  // The plays above made this bulletin. It has to go first, or the last check of this test could
  // not show that the refused runs wrote none.
  std::filesystem::remove("bull.ans");
  const std::string before = ReadFileBytes("qtdrlist.dat");
  // The match is exact: another letter case or a trailing blank is refused. Folder and door are
  // valid in this call, so the setting alone stops the run.
  for (const char* wrong : {"HANDLE", "alias", "handle ", "1"}) {
    testing::RunOptions options;
    options.environment = {std::string("DOORTALLY_CALLER=") + wrong};
    const testing::RunResult run = RunDoorTallyBinary({"space", "1", "bull.ans"}, options);
    EXPECT_EQ(run.status, 78) << wrong;
    EXPECT_EQ(run.output, ErrorReport("DOORTALLY_CALLER MUST BE UNSET, handle OR real"));
  }
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), before);
  EXPECT_FALSE(testing::FileExists("bull.ans"));
}

TEST_F(BoardTest, APlayCountsStampsTodayAndStoresTheCaller) {
  const testing::RunResult run = RunDoorTallyBinary({"node1", "1", "bull.ans"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output, kStartup);
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  // The whole file is compared, so this also proves that the play of door 1 changed record 0 and
  // left the other records as they were.
  std::vector<DoorRecord> expected = records_;
  expected[0].TimesPlayed = 42;
  expected[0].LastPlayer = "NIGHT OWL";
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions. The weekday is stored as
  // tm_wday gives it, with 0 for Sunday.
  expected[0].LastPlayYear = static_cast<std::uint16_t>(today.tm_year + 1900);
  expected[0].LastPlayMonth = static_cast<std::uint16_t>(today.tm_mon + 1);
  expected[0].LastPlayDay = static_cast<std::uint16_t>(today.tm_mday);
  expected[0].LastPlayWeekday = static_cast<std::uint16_t>(today.tm_wday);
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), DoorListBytes(expected));
}

// The date fields of a play at `when` on a clock `hours_east` of UTC.
std::vector<int> DateAt(std::time_t when, int hours_east) {
  // Shifting the instant and reading it as UTC gives the local date without touching this
  // process's own time zone. For example, 18:00 UTC with hours_east 12 becomes 06:00 on the next
  // day.
  const std::time_t shifted = when + hours_east * 3600;
  std::tm date{};
  gmtime_r(&shifted, &date);
  return {date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, date.tm_wday};
}

TEST_F(BoardTest, APlayIsDatedByTheBoardsOwnClock) {
  // Twelve hours either side of UTC: one of the two is on another date now.
  const std::pair<const char*, int> zones[] = {{"TZ=XXX+12", -12}, {"TZ=XXX-12", 12}};
  // The sign in a POSIX TZ value counts hours west of UTC, so XXX+12 goes with -12 hours east. A
  // binary that stamped the UTC date would fail in one of the two zones.
  for (const auto& [zone, hours_east] : zones) {
    testing::RunOptions options;
    options.environment = {zone};
    // The clock is read on both sides of the run because the moment of the stamp inside it is
    // unknown.
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(RunDoorTallyBinary({"node1", "1", "bull.ans"}, options).status, 0);
    const std::time_t after = std::time(nullptr);
    const DoorRecord played = ReadDoorList("qtdrlist.dat")[0];
    const std::vector<int> stamped = {played.LastPlayYear, played.LastPlayMonth,
                                      played.LastPlayDay, played.LastPlayWeekday};
    // A midnight may pass during the run.
    EXPECT_TRUE(stamped == DateAt(before, hours_east) || stamped == DateAt(after, hours_east))
        << zone << ": " << stamped[0] << "-" << stamped[1] << "-" << stamped[2];
  }
}

TEST_F(BoardTest, DoorNumbersInEveryFormSelectTheirDoor) {
  RunDoorTallyBinary({"node1", "+2", "bull.ans"});
  RunDoorTallyBinary({"node1", "$3", "bull.ans"});
  RunDoorTallyBinary({"node1", "$3", "bull.ans"});
  // A board quoting its whole command tail still gives three words.
  RunDoorTallyBinary({"node1 $3\tbull.ans"});
  const std::vector<DoorRecord> after = ReadDoorList("qtdrlist.dat");
  // Door numbers start at 1 and records at 0, so +2 is record 1. Record 2 gets three plays: two
  // from $3 as a separate word and one from the joined command line.
  EXPECT_EQ(after[1].TimesPlayed, 1);
  EXPECT_EQ(after[2].TimesPlayed, 3);
  EXPECT_EQ(after[2].DoorName.view(), "KEEP");
}

// Only blanks and control bytes end a word: punctuation and CP437 letters in
// a path stay in it.
TEST_F(BoardTest, PunctuationAndHighBytesStayInTheirWord) {
  for (const std::string bulletin : {"news!.ans", "caf\x82.ans", "a~b#c.ans"}) {
    SCOPED_TRACE(bulletin);
    EXPECT_EQ(RunDoorTallyBinary({"node1", "1", bulletin}).status, 0);
    // The status alone would not reveal a split word: a play with four words selects no mode and
    // also ends with 0. The bulletin under its full name, and the count of 41 + 3 = 44 below, show
    // that the word stayed whole.
    EXPECT_TRUE(testing::FileExists(bulletin));
  }
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 44);
}

TEST_F(BoardTest, TheCounterWrapsAndDamagedNamesAreWrittenBackAsTheyWere) {
  // The highest value of the 16-bit counter; one more play brings it to 0.
  records_[0].TimesPlayed = 65535;
  std::string bytes = DoorListBytes(records_);
  bytes[0] = static_cast<char>(0xE7);  // a damaged length byte
  WriteFileBytes("qtdrlist.dat", bytes);
  EXPECT_EQ(RunDoorTallyBinary({"node1", "1", "bull.ans"}).status, 0);
  const std::string after = ReadFileBytes("qtdrlist.dat");
  // The name field takes 26 bytes, a length byte and 25 characters. A length of 0xE7, or 231, does
  // not fit it, yet the play must neither repair the byte nor refuse the record.
  EXPECT_EQ(after.substr(0, 26), bytes.substr(0, 26));
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 0);
}

TEST_F(BoardTest, ShortAndHostileDropFiles) {
  WriteFileBytes("node1/DOOR.SYS", "1\n2\n3\n4\n5\n6\n7\n8\n9\n");  // no tenth line
  EXPECT_EQ(RunDoorTallyBinary({"node1", "1", "bull.ans"}).status, 0);
  // A drop file too short to hold the name still counts the play, and the old caller gives way to
  // an empty one.
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].LastPlayer.view(), "");
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 42);
  testing::WriteDropFile("node1", "\x1b[2J\x1b[1;31mpwned by a very long name");
  EXPECT_EQ(RunDoorTallyBinary({"node1", "1", "bull.ans"}).status, 0);
  // Each escape byte becomes a blank, letters turn to upper case and the name is cut at its 22
  // characters, so a caller's name cannot send control sequences to a terminal that shows it.
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].LastPlayer.view(), " [2J [1;31MPWNED BY A ");
  std::filesystem::remove("node1/DOOR.SYS");
  EXPECT_EQ(RunDoorTallyBinary({"node1", "1", "bull.ans"}).status, 0);
  // Without a drop file the play counts as well: 41 and the three runs of this test make 44.
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 44);
}

TEST_F(BoardTest, PlayErrorsChangeNothing) {
  const std::string before = ReadFileBytes("qtdrlist.dat");
  struct Row {
    std::vector<std::string> line;
    int status;
    const char* text;
  };
  // Doors run from 1 to 999. A word that is not a number is answered like a door outside that
  // range, with the read error, and not like a command line that matches no mode.
  const Row rows[] = {
      {{"node1", "0", "bull.ans"}, 100, "DISK READ ERROR: ATTEMPTED TO READ PAST THE END OF THE FILE"},
      {{"node1", "1000", "bull.ans"}, 100, "DISK READ ERROR: ATTEMPTED TO READ PAST THE END OF THE FILE"},
      {{"node1", "-5", "bull.ans"}, 100, "DISK READ ERROR: ATTEMPTED TO READ PAST THE END OF THE FILE"},
      {{"node1", "seven", "bull.ans"}, 100, "DISK READ ERROR: ATTEMPTED TO READ PAST THE END OF THE FILE"},
      {{"nonode", "1", "bull.ans"}, 3, "PATH NOT FOUND"},
      {{"qtdrlist.dat", "1", "bull.ans"}, 3, "PATH NOT FOUND"},  // a file, not a directory
  };
  for (const Row& row : rows) {
    const testing::RunResult run = RunDoorTallyBinary(row.line);
    EXPECT_EQ(run.status, row.status) << row.line[0] << " " << row.line[1];
    EXPECT_EQ(run.output, ErrorReport(row.text));
  }
  // One comparison after the loop is enough, because a play counted by any of the rows would still
  // show in the file.
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), before);
  EXPECT_FALSE(testing::FileExists("bull.ans"));
}

// A refusal that has no error number of its own (here EOVERFLOW, from the
// read of the record, injected by strace) ends with 99 and changes nothing.
TEST_F(BoardTest, ARefusalWithoutItsOwnNumberIsNinetyNine) {
  // The injection needs the real system calls of the binary and a strace to run, so the test is
  // skipped where either is lacking.
  SKIP_UNDER_EMULATOR(testing::kStraceSeesTheEmulator);
  const std::string strace = "/usr/bin/strace";
  if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "no " << strace;
  testing::RunOptions traced;
  // -P limits the tracing to calls on the door list, and when=1 fails just the first pread64 among
  // them. -o /dev/null keeps the trace itself out of the output checked below.
  traced.program_prefix = {strace, "-f",
                           "-o",   "/dev/null",
                           "-P",   dir_.path() + "/qtdrlist.dat",
                           "-e",   "inject=pread64:error=EOVERFLOW:when=1"};
  traced.environment = {"ASAN_OPTIONS=detect_leaks=0"};  // LeakSanitizer cannot run under ptrace
  const std::string before = ReadFileBytes("qtdrlist.dat");
  const testing::RunResult run = RunDoorTallyBinary({"node1", "1", "bull.ans"}, traced);
  EXPECT_EQ(run.status, 99) << run.output;
  // UNKOWN is spelled as the program prints it; the table in exit_report_test.cc expects the same
  // bytes.
  EXPECT_NE(run.output.find("ERROR :UNKOWN ERROR\n"), std::string::npos) << run.output;
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), before);
  EXPECT_FALSE(testing::FileExists("bull.ans"));
}

TEST_F(BoardTest, LongerListsKeepTheirRecordsPastTheLastDoor) {
  std::vector<DoorRecord> longer = records_;
  longer.push_back(records_[0]);  // record 999 belongs to no door
  WriteFileBytes("qtdrlist.dat", DoorListBytes(longer));
  // The file now holds a thousandth record, but the range of doors is fixed and does not grow with
  // the file, so door 1000 is still refused.
  EXPECT_EQ(RunDoorTallyBinary({"node1", "1000", "bull.ans"}).status, 100);
  EXPECT_EQ(RunDoorTallyBinary({"/C"}).status, 0);
  const std::vector<DoorRecord> after = ReadDoorList("qtdrlist.dat");
  EXPECT_EQ(after[0].TimesPlayed, 0);
  // The extra record is a copy of the first, with its count of 41, so that a reset running past
  // door 999 would be seen.
  EXPECT_EQ(after[999].TimesPlayed, 41);
}

TEST_F(BoardTest, NoDoorListIsErrorTwoInPlayAndResetAndNothingIsCreated) {
  std::filesystem::remove("qtdrlist.dat");
  for (const std::vector<std::string>& line :
       {std::vector<std::string>{"node1", "1", "bull.ans"}, std::vector<std::string>{"/C"}}) {
    const testing::RunResult run = RunDoorTallyBinary(line);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.output, ErrorReport("FILE NOT FOUND"));
  }
  EXPECT_FALSE(testing::FileExists("qtdrlist.dat"));
}

TEST_F(BoardTest, ResetClearsStatisticsAndKeepsEveryNameByte) {
  // This play gives door 2 a date and a caller, so the reset has fresh statistics to clear in a
  // record other than the first.
  ASSERT_EQ(RunDoorTallyBinary({"node1", "2", "bull.ans"}).status, 0);
  const std::string played = ReadFileBytes("qtdrlist.dat");
  const testing::RunResult run = RunDoorTallyBinary({"/C"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kClosing);
  const std::string cleared = ReadFileBytes("qtdrlist.dat");
  ASSERT_EQ(cleared.size(), played.size());
  // A record is 59 bytes: 26 of name, 11 that a reset sets to zero and 22 characters of the last
  // player. The 11 are the 2-byte counter, four 2-byte date fields and the player's length byte,
  // and with that length at 0 the name reads as empty.
  for (std::size_t at = 0; at < cleared.size(); at += 59) {
    EXPECT_EQ(cleared.substr(at, 26), played.substr(at, 26));
    EXPECT_EQ(cleared.substr(at + 26, 11), std::string(11, '\0'));
    EXPECT_EQ(cleared.substr(at + 37, 22), played.substr(at + 37, 22));  // old player's bytes
  }
  // Door 2 starts at byte 59 and its player's characters 37 bytes further on. The reset leaves
  // them in place.
  EXPECT_EQ(cleared.substr(59 + 37, 9), "NIGHT OWL");
  // A second reset finds nothing more to clear and must leave the same bytes.
  RunDoorTallyBinary({"/C"});
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), cleared);
}

TEST_F(BoardTest, ResetOfAShortListClearsWhatIsThereThenFails) {
  std::string bytes = DoorListBytes(records_);
  // 500 whole records and 30 bytes of the next one, which is its name and 4 bytes more.
  bytes.resize(59 * 500 + 30);
  WriteFileBytes("qtdrlist.dat", bytes);
  const testing::RunResult run = RunDoorTallyBinary({"/C"});
  EXPECT_EQ(run.status, 100);
  EXPECT_EQ(run.output,
            ErrorReport("DISK READ ERROR: ATTEMPTED TO READ PAST THE END OF THE FILE"));
  const std::vector<DoorRecord> after = ReadDoorList("qtdrlist.dat");
  ASSERT_EQ(after.size(), 500u);
  // The reset is not undone when it meets the end of the file: the records before that point stay
  // cleared although the run reports an error.
  EXPECT_EQ(after[0].TimesPlayed, 0);
  // The comparison runs to the end of the file, so it also shows that the broken record was
  // neither cut off nor filled up.
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat").substr(59 * 500), bytes.substr(59 * 500));
}

TEST_F(BoardTest, AReadOnlyDoorListIsErrorFiveInEveryMode) {
  // Root ignores permission bits, so the binary runs as an unprivileged user.
  const testing::RunOptions unprivileged = testing::UnprivilegedRunIn(dir_.path());
  // The node folder is opened to everyone and the list stays readable, so the refusal can come
  // only from the missing write permission on the list.
  chmod("node1", 0777);
  chmod("qtdrlist.dat", 0444);
  const std::string before = ReadFileBytes("qtdrlist.dat");
  for (const std::vector<std::string>& line :
       {std::vector<std::string>{"node1", "1", "bull.ans"}, std::vector<std::string>{"/C"}}) {
    const testing::RunResult run = RunDoorTallyBinary(line, unprivileged);
    // These two statuses are looked at before the expected one, so a machine that cannot run the
    // binary as another user skips the test instead of failing it.
    if (run.status == testing::kChildCannotDropPrivileges) GTEST_SKIP() << "cannot become user 65534";
    if (run.status == testing::kChildCannotReachProgram) {
      GTEST_SKIP() << "user 65534 cannot reach the scratch folder " << dir_.path()
                   << " (a folder above it is closed to others; set TMPDIR)";
    }
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.output, ErrorReport("FILE ACCESS DENIED"));
  }
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), before);
}

// A pseudo-terminal for one run: the test keeps the master side.
class Pty {
 public:
  Pty() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // The slave side can be opened only after grantpt and unlockpt. If a step fails, slave_ stays
    // -1 and ready() returns false, so a test has to ask ready() before it uses the terminal.
    // O_NOCTTY keeps the terminal from becoming the test process's own controlling one.
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
      slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    }
  }
  ~Pty() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
  }
  // A copy would close the same two descriptors a second time.
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  bool ready() const { return slave_ >= 0; }
  int slave() const { return slave_; }
  // What reached the terminal, once the run has ended.
  std::string Drain() {
    // The slave must be closed first: while this process held it open, the last read would wait
    // for more output instead of failing. Setting it to -1 keeps the destructor from closing it
    // again and makes ready() false, so one Pty serves one run. Nothing is read during the run, so
    // its output has to fit the kernel's terminal buffer.
    close(slave_);
    slave_ = -1;
    std::string bytes;
    char buffer[512];
    for (ssize_t got; (got = read(master_, buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return bytes;  // the read after the last byte fails with EIO
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(BoardTest, TheReportClearsTheScreenOnlyWhenStandardOutputIsATerminal) {
  {
    // doortally ... > door.log, typed at a console: the log gets no escapes.
    Pty console;
    ASSERT_TRUE(console.ready());
    testing::RunOptions options;
    // Standard input is a terminal here while standard output is captured, so a binary that tested
    // the wrong one of the two would print escapes.
    options.stdin_fd = console.slave();
    const testing::RunResult run = RunDoorTallyBinary({"node1", "1", "bull.ans"}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, kStartup);
  }
  Pty console;
  ASSERT_TRUE(console.ready());
  testing::RunOptions options;
  options.stdout_fd = console.slave();
  const testing::RunResult run = RunDoorTallyBinary({"node1", "1", "bull.ans"}, options);
  EXPECT_EQ(run.status, 0);
  const std::string shown = console.Drain();
  // With a start position of 0, rfind can match only at the beginning, so the cursor-home and
  // clear-screen sequences must be the first bytes sent.
  EXPECT_EQ(shown.rfind("\x1b[H\x1b[2J", 0), 0u) << shown;
  // Part of the banner is searched for, since the terminal output also carries colour sequences
  // and the terminal may turn a line feed into a carriage return and line feed.
  EXPECT_NE(shown.find("DoorTally 1.0 - Copyright (C) 2026"), std::string::npos) << shown;
}

}  // namespace
}  // namespace doortally
