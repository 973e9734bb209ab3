// example/door-wrapper as a board runs it: the door first, on the caller's
// terminal, then the play counted with nothing of DoorTally's on that
// terminal, and the door's own exit status at the end.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "test_support.h"
#include "tmux_pane.h"

namespace doortally {
namespace {

using namespace doortally::testing;

std::string Wrapper() { return TestDataPath("../../example/door-wrapper"); }

class DoorWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeBoard();
    mkdir("text", 0755);
  }
  // Runs the wrapper from the current folder with a door that says hello and
  // ends with status 7.
  ShellResult Run(const std::string& drop, const std::string& bulletin) {
    return RunShell("DOORTALLY=" + ShellQuote(DOORTALLY_BINARY) + " DOORTALLY_HOME=" +
                    ShellQuote(dir_.path()) + " sh " + ShellQuote(Wrapper()) + " " + drop + " 2 " +
                    bulletin + " sh -c 'echo the door ran; exit 7' </dev/null 2>&1");
  }

  ScopedTempDir dir_;
};

TEST_F(DoorWrapperTest, RunsTheDoorThenCountsThePlayOutOfSight) {
  // The node folder as Synchronet, Mystic and WWIV give it, or the drop file
  // itself as ENiGMA does; relative paths are taken from where it was called.
  const char* drops[] = {"node1", "node1/DOOR.SYS", "\"$PWD/node1\""};
  int plays = 0;
  for (const char* drop : drops) {
    SCOPED_TRACE(drop);
    const ShellResult run = Run(drop, "text/doors.ans");
    EXPECT_EQ(run.output, "the door ran\n");  // no banner, no cleared screen
    EXPECT_EQ(run.status, 7);
    const DoorRecord played = ReadDoorList("qtdrlist.dat")[1];
    EXPECT_EQ(played.TimesPlayed, ++plays);
    EXPECT_EQ(played.LastPlayer.str(), "NIGHT OWL");
    EXPECT_NE(ReadFileBytes("text/doors.ans").find("DARK FOREST"), std::string::npos);
  }
}

TEST_F(DoorWrapperTest, AFailedPlayShowsNothingAndKeepsTheDoorsStatus) {
  const ShellResult run = Run("node1", "missing/doors.ans");  // error 3 in DoorTally
  EXPECT_EQ(run.output, "the door ran\n");
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].TimesPlayed, 1);  // counted before the bulletin
}

}  // namespace
}  // namespace doortally
