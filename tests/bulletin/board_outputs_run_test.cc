// Plays and /B on a board whose doortally.ini names further bulletins, run
// through the real binary: every output rebuilt from the same read of the
// list, the door bulletin as on a board without the file, the board's own
// files never overwritten, and after bursts of plays every output showing
// the last list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bulletin/play_burst.h"
#include "shell/banner.h"
#include "test_support.h"
#include "web/web_page.h"

namespace doortally {
namespace {

using testing::DoorListWithNames;
using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::RunResult;
using testing::ScopedTempDir;
using testing::WriteFileBytes;

const std::string kBanner(kStartupBanner);

void WriteBoardConfig(const std::string& text) {
  WriteFileBytes("doortally.ini", text);
  chmod("doortally.ini", 0644);
}

// Two further bulletins: the top door by plays and all doors by name.
const std::string kTwoBulletins =
    "[bulletin top]\n"
    "template = top.ans\n"
    "output = text/top.ans\n"
    "order = plays\n"
    "rows = 1\n"
    "[bulletin names]\n"
    "template = names.ans\n"
    "output = names.out\n"
    "order = name\n";

void MakeBoardWithBulletins() {
  testing::MakeBoard({DoorListWithNames({"KEEP", "DARK FOREST", "ARENA"})});
  std::filesystem::create_directory("text");
  WriteFileBytes("top.ans", "TOP\r\nRRR 000 AAAAAAAAAAAAAAAAAAAAAAAAA NNNNNN BBBBB\r\n");
  WriteFileBytes("names.ans", "000 AAAAAAAAAAAAAAAAAAAAAAAAA TTTTTT\r\n");
  WriteBoardConfig(kTwoBulletins);
}

std::string Name(const std::string& name) { return name + std::string(25 - name.size(), ' '); }

class BoardOutputsRunTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
};

TEST_F(BoardOutputsRunTest, APlayAndBPublishEveryBulletinTheIniNames) {
  MakeBoardWithBulletins();
  for (const char* door : {"2", "2", "1"}) {
    const RunResult run = RunDoorTallyBinary({"node1", door, "doors.ans"});
    ASSERT_EQ(run.status, 0) << run.output << run.error_output;
  }
  const std::string closing = "   " + kBanner + "\r\n";
  // All time, so the list's counts; the bar's placeholder is a longer one's start.
  EXPECT_EQ(ReadFileBytes("text/top.ans"),
            "TOP\r\n  1  2  " + Name("DARK FOREST") + "      2 BBBBB\r\n\r\n" + closing);
  EXPECT_EQ(ReadFileBytes("names.out"), " 3  " + Name("ARENA") + "    0  \r\n" + " 2  " +
                                            Name("DARK FOREST") + "    2  \r\n" + " 1  " +
                                            Name("KEEP") + "    1  \r\n\r\n" + closing);
  // The door bulletin is the one a board without doortally.ini gets.
  const std::string door_bulletin = ReadFileBytes("doors.ans");
  std::filesystem::rename("doortally.ini", "off.ini");
  ASSERT_EQ(RunDoorTallyBinary({"/B", "plain.ans"}).status, 0);
  EXPECT_EQ(ReadFileBytes("plain.ans"), door_bulletin);
  std::filesystem::rename("off.ini", "doortally.ini");

  // /B rebuilds them all from the list as it is.
  for (const char* output : {"doors.ans", "text/top.ans", "names.out"}) {
    std::filesystem::remove(output);
  }
  ASSERT_EQ(RunDoorTallyBinary({"/B", "doors.ans"}).status, 0);
  EXPECT_EQ(ReadFileBytes("doors.ans"), door_bulletin);
  EXPECT_NE(ReadFileBytes("text/top.ans").find("DARK FOREST"), std::string::npos);
  EXPECT_NE(ReadFileBytes("names.out").find("KEEP"), std::string::npos);
}

// So does a history that names one of them: a play would append to it, and
// its trim and every read replace the file beside it.
TEST_F(BoardOutputsRunTest, AnOutputOrHistoryNamingTheBoardsOwnFilesOrAnotherOutputChangesNothing) {
  const struct {
    const char* what;
    std::string door_bulletin;
    std::string extra_output;
    std::string history = "qtplays.jsonl";
  } cases[] = {
      {"doortally.ini", "doors.ans", "doortally.ini"},
      {"doortally.ini in another letter case", "doors.ans", "DoorTally.INI"},
      {"the history", "doors.ans", "qtplays.jsonl"},
      {"the history's summary", "doors.ans", "qtplays.jsonl.sum"},
      {"its own template", "doors.ans", "extra.ans"},
      {"the door bulletin's template", "doors.ans", "text/../qtbull.ans"},
      {"the door list", "doors.ans", "QTDRLIST.DAT"},
      {"the door bulletin given the further bulletin's template", "extra.ans", "out.ans"},
      {"the door bulletin given doortally.ini", "doortally.ini", "out.ans"},
      {"two outputs on one file", "doors.ans", "./doors.ans"},
      {"the history in the door list", "doors.ans", "out.ans", "text/../qtdrlist.dat"},
      {"the history in doortally.ini", "doors.ans", "out.ans", "DOORTALLY.INI"},
      {"the history in a template", "doors.ans", "out.ans", "extra.ans"},
      {"the history in the list's lock file", "doors.ans", "out.ans", ".qtdrlist.dat.lock"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    testing::MakeBoard();
    std::filesystem::create_directory("text");
    WriteFileBytes("extra.ans", "000 AAAAAAAAAAAAAAAAAAAAAAAAA\r\n");
    WriteFileBytes("doors.ans", "old");
    WriteBoardConfig("[history]\nfile = " + c.history +
                     "\n[bulletin extra]\ntemplate = extra.ans\noutput = " + c.extra_output + "\n");
    const std::string list = ReadFileBytes("qtdrlist.dat");
    const std::string config = ReadFileBytes("doortally.ini");
    const std::string extra_template = ReadFileBytes("extra.ans");
    const std::vector<std::string> before = testing::Listing();
    for (const std::vector<std::string>& line :
         {std::vector<std::string>{"node1", "1", c.door_bulletin}, {"/B", c.door_bulletin}}) {
      const RunResult run = RunDoorTallyBinary(line);
      EXPECT_EQ(run.status, 5) << line[0] << run.error_output;
      EXPECT_TRUE(ReadFileBytes("qtdrlist.dat") == list);  // the play is not recorded either
      EXPECT_EQ(ReadFileBytes("doortally.ini"), config);
      EXPECT_EQ(ReadFileBytes("extra.ans"), extra_template);
      EXPECT_EQ(ReadFileBytes("doors.ans"), "old");
      EXPECT_EQ(testing::Listing(), before);
    }
  }
}

TEST_F(BoardOutputsRunTest, AMissingFurtherTemplateEndsThePlayAfterTheCountWithEveryOutputAsItWas) {
  MakeBoardWithBulletins();
  for (const char* output : {"doors.ans", "text/top.ans", "names.out"})
    WriteFileBytes(output, "old");
  std::filesystem::remove("names.ans");
  const RunResult run = RunDoorTallyBinary({"node1", "1", "doors.ans"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 1);
  for (const char* output : {"doors.ans", "text/top.ans", "names.out"}) {
    EXPECT_EQ(ReadFileBytes(output), "old") << output;
  }
  EXPECT_EQ(testing::Listing("text"), std::vector<std::string>{"top.ans"});
}

// Simultaneous plays on many nodes: once each burst is over, every output on
// disk is the one a fresh build of the list makes, never an older one. Half
// the nodes spell the door bulletin's path so that it sorts after the
// others': the turns are taken in the order of the files, not of their
// names, so no two runs wait for each other in a ring.
TEST_F(BoardOutputsRunTest, AfterEachBurstOfPlaysEveryOutputShowsTheLastList) {
  MakeBoardWithBulletins();
  std::filesystem::create_directory("zz");
  constexpr int kNodes = 12;
  for (int node = 2; node <= kNodes; ++node) {
    testing::WriteDropFile("node" + std::to_string(node), "Caller");
  }
  const std::vector<std::string> outputs = {"doors.ans", "text/top.ans", "names.out"};
  for (int burst = 0; burst < 10; ++burst) {
    EXPECT_TRUE(testing::PlayBurst(
        kNodes, [](int node) { return 1 + node % 3; },
        [](int node) { return std::string(node % 2 == 0 ? "doors.ans" : "zz/../doors.ans"); }));
    std::vector<std::string> after_burst;
    for (const std::string& output : outputs) after_burst.push_back(ReadFileBytes(output));
    ASSERT_EQ(RunDoorTallyBinary({"/B", "doors.ans"}).status, 0);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      ASSERT_EQ(after_burst[i], ReadFileBytes(outputs[i])) << outputs[i] << ", burst " << burst;
    }
  }
  int plays = 0;
  for (const DoorRecord& record : ReadDoorList("qtdrlist.dat")) plays += record.TimesPlayed;
  EXPECT_EQ(plays, 10 * kNodes);
}

// Each web page is the page of its bulletin as the play left it, rebuilt
// with it from the same read; a page may not be another output.
TEST_F(BoardOutputsRunTest, WebPagesShowTheirBulletinsAsThePlayLeftThem) {
  MakeBoardWithBulletins();
  WriteBoardConfig("[door bulletin]\nweb_page = text/doors.html\n" + kTwoBulletins +
                   "web_page = names.html\n");
  for (const char* door : {"2", "1"}) {
    const RunResult run = RunDoorTallyBinary({"node1", door, "doors.ans"});
    ASSERT_EQ(run.status, 0) << run.output << run.error_output;
  }
  EXPECT_EQ(ReadFileBytes("text/doors.html"), WebPageOf(ReadFileBytes("doors.ans"), "doors.ans"));
  EXPECT_EQ(ReadFileBytes("names.html"), WebPageOf(ReadFileBytes("names.out"), "names.out"));

  WriteBoardConfig("[door bulletin]\nweb_page = names.out\n" + kTwoBulletins);
  const std::string list = ReadFileBytes("qtdrlist.dat");
  EXPECT_EQ(RunDoorTallyBinary({"node1", "1", "doors.ans"}).status, 5);
  EXPECT_TRUE(ReadFileBytes("qtdrlist.dat") == list);
}

}  // namespace
}  // namespace doortally
