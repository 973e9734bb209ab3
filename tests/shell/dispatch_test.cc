// The run as main() makes it, in this process: the mode, the break check at
// its end and the exit report.
#include "shell/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/break_flag.h"
#include "shell/banner.h"
#include "test_support.h"

namespace doortally {
namespace {

TEST(DispatchTest, ABreakHeldBackToTheEndOfAResetEndsWith255AndTheBannerOnly) {
  testing::ScopedTempDir dir;
  testing::Board board;
  board.doors[0].TimesPlayed = 41;
  testing::MakeBoard(board);
  g_break_requested = 1;  // a Ctrl-C that came while the reset ran
  int status = -1;
  const std::string output = testing::CapturedStdout([&] { status = RunDoorTally({"/C"}); });
  g_break_requested = 0;
  EXPECT_EQ(status, 255);
  EXPECT_EQ(output, std::string(kClosingBanner) + "\n");
  EXPECT_EQ(testing::ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 0);  // the reset was done
}

}  // namespace
}  // namespace doortally
