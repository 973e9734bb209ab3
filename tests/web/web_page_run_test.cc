// `doortally /W BULLETIN PAGE` through the real binary: the page of the
// example board's bulletin after a play, the paths it refuses before
// anything is touched, a page replaced as a bulletin is, and the mode's
// place among the others.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"
#include "web/example_play.h"
#include "web/page_fixtures.h"

namespace doortally {
namespace {

using testing::FileExists;
using testing::Listing;
using testing::PageTextRows;
using testing::PlainRows;
using testing::PlayOnTheExampleBoard;
using testing::ReadFileBytes;
using testing::RunDoorTallyBinary;
using testing::RunOptions;
using testing::RunResult;
using testing::ScopedTempDir;
using testing::WriteFileBytes;

class WebPageRunTest : public ::testing::Test {
 protected:
  ScopedTempDir dir_;
};

TEST_F(WebPageRunTest, PageShowsTheBulletinAsItIs) {
  PlayOnTheExampleBoard();
  const std::string bulletin = ReadFileBytes("doors.ans");
  const RunResult run = RunDoorTallyBinary({"/W", "doors.ans", "doors.html"});
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_EQ(run.error_output, "");
  const std::string page = ReadFileBytes("doors.html");
  // Every row of the bulletin, in its place, and nothing else.
  EXPECT_EQ(PageTextRows(page), PlainRows(bulletin));
  EXPECT_NE(page.find("<title>doors.ans</title>"), std::string::npos);
  // The play's caller in the template's colour for the last player (1;35m).
  EXPECT_NE(page.find("<span class=\"f13\">NIGHT OWL"), std::string::npos);
  // The title bar: bright white on blue (1;37;44m).
  EXPECT_NE(page.find("<span class=\"f15 b4\">" + std::string(24, ' ') + "DOORS OF THE"),
            std::string::npos);
  EXPECT_EQ(ReadFileBytes("doors.ans"), bulletin);
}

// Every name in the current folder, lock files included.
std::vector<std::string> AllNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Each refusal ends the run before anything is touched: the file named
// keeps its bytes, and no page, nor a lock file for one, appears.
TEST_F(WebPageRunTest, PathsThatAreNoPageAreRefused) {
  PlayOnTheExampleBoard();
  ASSERT_EQ(link("doors.ans", "hard-link.html"), 0);
  ASSERT_EQ(mkdir("folder.html", 0755), 0);
  struct Refusal {
    std::vector<std::string> words;
    int status;
    std::string kept;  // a file that must keep its bytes
  };
  const Refusal refusals[] = {
      {{"/W", "doors.ans", "qtdrlist.dat"}, 5, "qtdrlist.dat"},
      {{"/W", "doors.ans", "QTBULL.ANS"}, 5, "qtbull.ans"},
      {{"/W", "doors.ans", "doors.ans"}, 5, "doors.ans"},
      {{"/W", "doors.ans", "hard-link.html"}, 5, "doors.ans"},
      {{"/W", "doors.ans", ".doors.ans.lock"}, 5, ".doors.ans.lock"},
      {{"/W", "doors.ans", "folder.html"}, 5, "doors.ans"},
      {{"/W", "missing.ans", "doors.html"}, 2, "doors.ans"},
      {{"/W", "doors.ans", "no-folder/doors.html"}, 3, "doors.ans"},
  };
  for (const Refusal& refusal : refusals) {
    const std::string before = ReadFileBytes(refusal.kept);
    const std::vector<std::string> names = AllNames();
    const RunResult run = RunDoorTallyBinary(refusal.words);
    EXPECT_EQ(run.status, refusal.status) << refusal.words[2] << run.error_output;
    EXPECT_NE(run.error_output, "") << refusal.words[2];
    EXPECT_EQ(ReadFileBytes(refusal.kept), before) << refusal.words[2];
    EXPECT_EQ(AllNames(), names) << refusal.words[2];
  }
}

// As a bulletin is: a new file moved into place (a hard link to the old
// page keeps the old bytes), its mode kept, no temporary file left.
TEST_F(WebPageRunTest, PageIsReplacedAtomicallyAndKeepsItsMode) {
  PlayOnTheExampleBoard();
  WriteFileBytes("doors.html", "old page");
  ASSERT_EQ(chmod("doors.html", 0640), 0);
  ASSERT_EQ(link("doors.html", "old.html"), 0);
  const std::vector<std::string> listing = Listing();
  const RunResult run = RunDoorTallyBinary({"/W", "doors.ans", "doors.html"});
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_EQ(ReadFileBytes("old.html"), "old page");
  EXPECT_NE(ReadFileBytes("doors.html").find("NIGHT OWL"), std::string::npos);
  struct stat info {};
  ASSERT_EQ(stat("doors.html", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Listing(), listing);
}

// Where the account may write the page but not its folder, the page is
// written over itself, as a bulletin there is, with the bulletin's warning.
TEST_F(WebPageRunTest, APageInAFolderClosedToTheAccountIsRewrittenInPlace) {
  const RunOptions node = testing::UnprivilegedRunIn(dir_.path());
  WriteFileBytes("art.ans", "\x1b[1;33mHELLO\r\n");
  ASSERT_EQ(mkdir("text", 0755), 0);
  WriteFileBytes("text/art.html", std::string(20000, 'x'));  // longer than the page
  if (getuid() == 0) {
    ASSERT_EQ(chown("text/art.html", 65534, 65534), 0);  // the account's own
  }
  // Made once by the folder's owner: the page and its writers' lock file.
  ASSERT_EQ(RunDoorTallyBinary({"/W", "art.ans", "text/art.html"}).status, 0);
  ASSERT_EQ(chmod("text", 0555), 0);
  struct stat before {};
  ASSERT_EQ(stat("text/art.html", &before), 0);
  WriteFileBytes("art.ans", "\x1b[1;32mHELLO AGAIN\r\n");
  const RunResult run = RunDoorTallyBinary({"/W", "art.ans", "text/art.html"}, node);
  chmod("text", 0755);
  if (run.status == testing::kChildCannotDropPrivileges) GTEST_SKIP() << "cannot become nobody";
  if (run.status == testing::kChildCannotReachProgram) GTEST_SKIP() << "nobody cannot reach here";
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_NE(run.error_output.find("warning: text/art.html rewritten in place"), std::string::npos)
      << run.error_output;
  const std::string page = ReadFileBytes("text/art.html");
  EXPECT_NE(page.find("<span class=\"f10\">HELLO AGAIN</span>"), std::string::npos);
  EXPECT_EQ(page.rfind("</html>\n"), page.size() - 8);  // cut at its new end
  struct stat after {};
  ASSERT_EQ(stat("text/art.html", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// Three words beginning with /W are this mode, never a play: it needs no
// door list. Any other count of words is no mode at all.
TEST_F(WebPageRunTest, OnlyThreeWordsMakeThePage) {
  WriteFileBytes("art.ans", "\x1b[1;33mHELLO\r\n");
  const RunResult page = RunDoorTallyBinary({"/W", "art.ans", "art.html"});
  ASSERT_EQ(page.status, 0) << page.error_output;
  EXPECT_NE(ReadFileBytes("art.html").find("<span class=\"f11\">HELLO</span>"), std::string::npos);
  EXPECT_FALSE(FileExists("qtdrlist.dat"));
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"/W", "art.ans"}, {"/W", "art.ans", "a.html", "b.html"}}) {
    const RunResult run = RunDoorTallyBinary(words);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.error_output.find("matches no mode"), std::string::npos) << run.error_output;
  }
  EXPECT_FALSE(FileExists("a.html"));
  const RunResult help = RunDoorTallyBinary({"--help"});
  EXPECT_NE(help.output.find("doortally /W BULLETIN PAGE"), std::string::npos);
}

}  // namespace
}  // namespace doortally
