// Shared by the web page's tests that run the binary: the example board
// after a play.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace doortally::testing {

// The example board (a dozen doors, its five-row template, node1's DOOR.SYS)
// in the current folder, with doors.ans, the bulletin of one play of door 7.
inline void PlayOnTheExampleBoard() {
  std::filesystem::copy(DOORTALLY_TEST_DATA "/../../example/board", ".",
                        std::filesystem::copy_options::recursive);
  const RunResult play = RunDoorTallyBinary({"node1", "7", "doors.ans"});
  ASSERT_EQ(play.status, 0) << play.error_output;
}

}  // namespace doortally::testing
