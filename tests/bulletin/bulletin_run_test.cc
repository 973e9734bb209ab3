// Plays run through the real binary: the bulletin rebuilt after the play,
// and the failures that must leave the previous bulletin as it was (disk
// full, a bulletin or folder this user may not write), plus the system-call
// and memory budget of a play on a full board.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bulletin/bulletin_builder.h"
#include "bulletin/row_line.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::DoorListWithNames;
using testing::Listing;
using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::RunResult;
using testing::ScopedTempDir;
using testing::TestDataPath;
using testing::WriteFileBytes;

const std::string kBanner = "DoorTally 1.0 - Copyright (C) 2026 by Lantern Hill Software";

// One screen of the board: a header, 25 row lines, a footer.
std::string ScreenTemplate() {
  std::string text = "\x1b[0;1;37m\xc9\xcd\xcd DOORS \xcd\xcd\xbb\r\n";
  for (int row = 0; row < 25; ++row) {
    text += "\xba\x1b[1;33m000 \x1b[1;36m" + std::string(kNamePlaceholder) + " \x1b[32mTTTTTT " +
            "\x1b[36mDDDDDDDD \x1b[35m" + std::string(kPlayerPlaceholder) + "\x1b[37m\xba\r\n";
  }
  return text + "\xc8\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xcd\xbc\x1b[0m\r\n";
}

std::vector<std::string> DoorNames(int count) {
  std::vector<std::string> names;
  for (int door = 1; door <= count; ++door) names.push_back("DOOR GAME " + std::to_string(door));
  return names;
}

// A board in the current directory whose node holds a real board's drop file.
void MakeBoard(int doors_in_use) {
  testing::MakeBoard({.doors = DoorListWithNames(DoorNames(doors_in_use)),
                      .bulletin_template = ScreenTemplate(),
                      .node = "node"});
  WriteFileBytes("node/DOOR.SYS", ReadFileBytes(TestDataPath("real/doorsys/roo/DOOR.SYS")));
}

std::string TodayField() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100);
  return text;
}

class BulletinRunTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
};

TEST_F(BulletinRunTest, PlayRecordsTheDoorAndRebuildsTheBulletin) {
  MakeBoard(30);
  const RunResult run = RunDoorTallyBinary({"node", "2", "bulletin.ans"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kBanner + "\n");
  const std::string bulletin = ReadFileBytes("bulletin.ans");
  const std::string row_of_door_2 = "\xba\x1b[1;33m 2  \x1b[1;36mDOOR GAME 2" +
                                    std::string(14, ' ') + " \x1b[32m   1   \x1b[36m" +
                                    TodayField() + " \x1b[35mFRANK BOYD" + std::string(12, ' ') +
                                    "\x1b[37m\xba\r\n";
  EXPECT_NE(bulletin.find(row_of_door_2), std::string::npos);
  EXPECT_EQ(bulletin.substr(bulletin.size() - kBanner.size() - 5), "   " + kBanner + "\r\n");
  EXPECT_EQ(Listing("."),
            (std::vector<std::string>{"bulletin.ans", "node", "qtbull.ans", "qtdrlist.dat"}));
}

TEST_F(BulletinRunTest, RebuildMakesAPlaysBulletinAndCountsNothing) {
  MakeBoard(30);
  ASSERT_EQ(RunDoorTallyBinary({"node", "2", "played.ans"}).status, 0);
  const std::string list = ReadFileBytes("qtdrlist.dat");
  const RunResult run = RunDoorTallyBinary({"/B", "rebuilt.ans"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, kBanner + "\n");
  EXPECT_EQ(ReadFileBytes("rebuilt.ans"), ReadFileBytes("played.ans"));
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), list);
  // Its failures are a play's bulletin's: the old bulletin stays.
  std::filesystem::rename("qtbull.ans", "qtbull.old");
  const RunResult no_template = RunDoorTallyBinary({"/B", "rebuilt.ans"});
  EXPECT_EQ(no_template.status, 2);
  EXPECT_EQ(no_template.output, kBanner + "\nERROR :FILE NOT FOUND\n");
  std::filesystem::rename("qtbull.old", "qtbull.ans");
  const RunResult no_folder = RunDoorTallyBinary({"/B", "nowhere/rebuilt.ans"});
  EXPECT_EQ(no_folder.status, 3);
  EXPECT_EQ(ReadFileBytes("rebuilt.ans"), ReadFileBytes("played.ans"));
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), list);
}

TEST_F(BulletinRunTest, MissingTemplateIsError2AfterThePlayIsRecorded) {
  MakeBoard(3);
  std::filesystem::remove("qtbull.ans");
  WriteFileBytes("bulletin.ans", "old");
  const RunResult run = RunDoorTallyBinary({"node", "3", "bulletin.ans"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.output, kBanner + "\nERROR :FILE NOT FOUND\n");
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[2].TimesPlayed, 1);
  EXPECT_EQ(ReadFileBytes("bulletin.ans"), "old");
}

TEST_F(BulletinRunTest, DiskFullIsError101AndTheOldBulletinStays) {
  MakeBoard(kRecordCount);  // a bulletin of about 130 kB
  WriteFileBytes("bulletin.ans", "old");
  testing::RunOptions setup;
  setup.file_size_limit = 64 * 1024;  // room for the door list's writes, not the bulletin
  const RunResult run = testing::RunDoorTallyBinary({"node", "1", "bulletin.ans"}, setup);
  EXPECT_EQ(run.status, 101);
  EXPECT_EQ(run.output, kBanner + "\nERROR :DISK WRITE ERROR: DISK FULL ERROR\n");
  EXPECT_EQ(ReadFileBytes("bulletin.ans"), "old");
  EXPECT_EQ(Listing("."),
            (std::vector<std::string>{"bulletin.ans", "node", "qtbull.ans", "qtdrlist.dat"}));
}

// Nodes playing at the same moment: every play is counted, and the bulletin
// they all rewrite is always one whole bulletin, never a mix or a stub.
TEST_F(BulletinRunTest, SimultaneousPlaysAreAllCountedAndTheBulletinIsWhole) {
  MakeBoard(kRecordCount);
  constexpr int kNodes = 8;
  std::vector<testing::RunningDoorTally> nodes;
  for (int node = 0; node < kNodes; ++node) {
    nodes.push_back(testing::StartDoorTallyBinary({"node", "1", "bulletin.ans"}));
  }
  for (const testing::RunningDoorTally& node : nodes) {
    const RunResult run = testing::WaitForDoorTally(node);
    EXPECT_EQ(run.status, 0) << run.output;
  }
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, kNodes);
  const std::string bulletin = ReadFileBytes("bulletin.ans");
  EXPECT_EQ(bulletin.substr(bulletin.size() - kBanner.size() - 5), "   " + kBanner + "\r\n");
  // Every field has a fixed width, so any whole bulletin of this board is as
  // long as one built now.
  BuildBulletin("now.ans", kBanner);
  EXPECT_EQ(bulletin.size(), ReadFileBytes("now.ans").size());
  EXPECT_EQ(Listing("."), (std::vector<std::string>{"bulletin.ans", "node", "now.ans", "qtbull.ans",
                                                    "qtdrlist.dat"}));
}

// Access rules hold only for an unprivileged user: as root, the child becomes
// nobody and runs a copy of the binary from the scratch folder it can reach.
class UnprivilegedRunTest : public BulletinRunTest {
 protected:
  void SetUp() override {
    MakeBoard(5);
    setup_ = testing::UnprivilegedRunIn(dir_.path());
    chmod("qtdrlist.dat", 0666);  // the play comes first and must succeed
  }
  RunResult Run(const std::string& bulletin) {
    RunResult run = testing::RunDoorTallyBinary({"node", "4", bulletin}, setup_);
    if (run.status == testing::kChildCannotDropPrivileges) skip_ = "cannot switch to user nobody";
    if (run.status == testing::kChildCannotReachProgram)
      skip_ = "user nobody cannot reach the scratch folder";
    return run;
  }
  void ExpectAccessDenied(const RunResult& run) {
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.output, kBanner + "\nERROR :FILE ACCESS DENIED\n");
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[3].TimesPlayed, 1);
  }

  testing::RunOptions setup_;
  std::string skip_;
};

TEST_F(UnprivilegedRunTest, ReadOnlyBulletinIsError5AndStaysAsItWas) {
  WriteFileBytes("bulletin.ans", "old");
  chmod("bulletin.ans", 0444);
  const RunResult run = Run("bulletin.ans");
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  ExpectAccessDenied(run);
  EXPECT_EQ(ReadFileBytes("bulletin.ans"), "old");
  EXPECT_EQ(Listing("."), (std::vector<std::string>{"bulletin.ans", "doortally", "node",
                                                    "qtbull.ans", "qtdrlist.dat"}));
}

// Many boards keep the template read-only for the node accounts: reading it
// must need no more than read access.
TEST_F(UnprivilegedRunTest, AReadOnlyTemplateMakesTheBulletinAndStaysAsItWas) {
  chmod("qtbull.ans", 0444);
  const std::string before = ReadFileBytes("qtbull.ans");
  const RunResult run = Run("bulletin.ans");
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(ReadFileBytes("bulletin.ans").find("DOOR GAME 4"), std::string::npos);
  EXPECT_EQ(ReadFileBytes("qtbull.ans"), before);
}

TEST_F(UnprivilegedRunTest, BulletinInAFolderThisUserMayNotWriteIsError5) {
  std::filesystem::create_directory("www");
  WriteFileBytes("www/bulletin.ans", "old");
  chmod("www/bulletin.ans", 0666);  // the file is writable, its folder is not
  chmod("www", 0555);
  const RunResult run = Run("www/bulletin.ans");
  if (!skip_.empty()) GTEST_SKIP() << skip_;
  ExpectAccessDenied(run);
  EXPECT_EQ(ReadFileBytes("www/bulletin.ans"), "old");
}

std::optional<std::string> FindOnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

// Total calls from `strace -c` output: the last line, "100.00 ... total".
std::optional<long> TotalCalls(const std::string& summary) {
  const std::size_t total = summary.rfind(" total");
  if (total == std::string::npos) return std::nullopt;
  const std::size_t line = summary.rfind('\n', total);
  std::istringstream fields(summary.substr(line + 1, total - line - 1));
  std::vector<std::string> words;
  for (std::string word; fields >> word;) words.push_back(word);
  // percent, seconds, usecs/call, calls, [errors]
  if (words.size() < 4) return std::nullopt;
  return std::stol(words[3]);
}

TEST_F(BulletinRunTest, PlayOnAFullBoardStaysWithinItsSystemCallAndMemoryBudget) {
  if (!DOORTALLY_RUNTIME_LINKED_IN) {
    GTEST_SKIP() << "the budget is for the build with the C++ run time linked in";
  }
  const std::optional<std::string> strace = FindOnPath("strace");
  if (!strace) GTEST_SKIP() << "strace is not installed";
  SKIP_UNDER_EMULATOR(testing::kStraceSeesTheEmulator);
  MakeBoard(kRecordCount);
  WriteFileBytes("bulletin.ans", "old");
  testing::RunOptions setup;
  setup.program_prefix = {*strace, "-f", "-c", "-o", "calls.txt"};
  const RunResult run = testing::RunDoorTallyBinary({"node", "7", "bulletin.ans"}, setup);
  if (run.status != 0 && run.output.find("ptrace") != std::string::npos) {
    GTEST_SKIP() << "strace cannot trace here: " << run.output;
  }
  ASSERT_EQ(run.status, 0) << run.output;
  const std::optional<long> calls = TotalCalls(ReadFileBytes("calls.txt"));
  ASSERT_TRUE(calls) << ReadFileBytes("calls.txt");
  // This first play also makes the lock files beside the list and the
  // bulletin (about ten calls); later plays open them. One of the calls is
  // the look for doortally.ini, which this board has not.
  EXPECT_LE(*calls, 96) << ReadFileBytes("calls.txt");
  EXPECT_NE(ReadFileBytes("bulletin.ans").find("DOOR GAME 999"), std::string::npos);
  const RunResult plain = testing::RunDoorTallyBinary({"node", "7", "bulletin.ans"});
  ASSERT_EQ(plain.status, 0) << plain.output;
  EXPECT_LT(plain.peak_memory_kib, 8 * 1024);
}

}  // namespace
}  // namespace doortally
