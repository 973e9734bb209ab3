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

// A Ctrl-C that came as the reset began is seen while the backup is copied,
// before anything changed: 255, the starting banner alone, the list as it
// was and no backup.
TEST(DispatchTest, ABreakAtTheStartOfAResetEndsWith255AndChangesNothing) {
  testing::ScopedTempDir dir;
  testing::Board board;
  board.doors[0].TimesPlayed = 41;
  testing::MakeBoard(board);
  g_break_requested = 1;
  int status = -1;
  const std::string output = testing::CapturedStdout([&] { status = RunDoorTally({"/C"}); });
  g_break_requested = 0;
  EXPECT_EQ(status, 255);
  EXPECT_EQ(output, std::string(kStartupBanner) + "\n");
  EXPECT_EQ(testing::ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 41);
  EXPECT_FALSE(testing::FileExists("qtdrlist.bak"));
  EXPECT_EQ(testing::Listing(), (std::vector<std::string>{"node1", "qtbull.ans", "qtdrlist.dat"}));
}

}  // namespace
}  // namespace doortally
