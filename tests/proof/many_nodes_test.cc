// Many nodes at once: plays of one door from many processes are all counted,
// every other door stays as it was, and a caller reading the bulletin while
// it is rebuilt always gets a whole one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "doorlist/door_list_file.h"
#include "editor/list_operations.h"
#include "shell/banner.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::DoorListBytes;
using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::WriteFileBytes;

constexpr int kNodes = 16;
constexpr int kPlaysPerNode = 200;

// A node: one process running the board's play command again and again.
pid_t StartNode(int node, int plays, int door) {
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string node_dir = "node" + std::to_string(node);
    for (int play = 0; play < plays; ++play) {
      const testing::RunResult run =
          testing::RunDoorTallyBinary({node_dir, std::to_string(door), "doors.ans"});
      if (run.status != 0) {
        std::fprintf(stderr, "node %d, play %d: status %d\n%s", node, play, run.status,
                     run.output.c_str());
        _exit(1);
      }
    }
    _exit(0);
  }
  return pid;
}

TEST(ManyNodesTest, EveryPlayIsCountedAndNoBulletinIsSeenHalfWritten) {
  testing::ScopedTempDir dir;
  std::vector<DoorRecord> records = testing::DoorListWithNames(
      {"GALAXY OF CRAGS", "DARK FOREST", "KEEP", "HARBOUR OF THIEVES", "STARFARER"});
  for (std::size_t i = 0; i < 5; ++i) records[i].TimesPlayed = static_cast<std::uint16_t>(i * 10);
  records[2].TimesPlayed = 65000;  // door 3 wraps on the way
  WriteFileBytes("qtdrlist.dat", DoorListBytes(records));
  WriteFileBytes("qtbull.ans",
                 "\x1b[1;33mDOORS\r\n000 AAAAAAAAAAAAAAAAAAAAAAAAA TTTTTT DDDDDDDD "
                 "PPPPPPPPPPPPPPPPPPPPPP\r\n000 AAAAAAAAAAAAAAAAAAAAAAAAA TTTTTT\r\nEND\r\n");
  for (int node = 0; node < kNodes; ++node) {
    const std::string node_dir = "node" + std::to_string(node);
    testing::WriteDropFile(node_dir, "Caller " + std::to_string(node));
  }
  // A first play makes the bulletin the reader starts from.
  ASSERT_EQ(testing::RunDoorTallyBinary({"node0", "1", "doors.ans"}).status, 0);

  // The nodes are forked before the reader thread starts: a child of a
  // threaded process could inherit a lock that thread holds.
  std::vector<pid_t> nodes;
  for (int node = 0; node < kNodes; ++node) nodes.push_back(StartNode(node, kPlaysPerNode, 3));
  const std::string closing = "   " + std::string(kStartupBanner) + "\r\n";
  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      const std::string bulletin = ReadFileBytes("doors.ans");
      if (bulletin.size() < closing.size() ||
          bulletin.compare(bulletin.size() - closing.size(), closing.size(), closing) != 0 ||
          bulletin.rfind("\x1b[1;33mDOORS\r\n", 0) != 0) {
        ++torn;
      }
      ++reads;
    }
  });

  int failed_nodes = 0;
  for (pid_t pid : nodes) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed_nodes;
  }
  done = true;
  reader.join();

  EXPECT_EQ(failed_nodes, 0);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(torn.load(), 0) << "of " << reads.load() << " reads";
  const std::vector<DoorRecord> after = ReadDoorList("qtdrlist.dat");
  ASSERT_EQ(after.size(), 999u);
  EXPECT_EQ(after[2].TimesPlayed, (65000 + kNodes * kPlaysPerNode) % 65536);
  EXPECT_EQ(after[2].DoorName.view(), "KEEP");
  EXPECT_EQ(after[2].LastPlayer.view().substr(0, 7), "CALLER ");
  EXPECT_EQ(after[0].TimesPlayed, 1);  // the first play, nothing else
  for (std::size_t i : {1u, 3u, 4u}) {
    EXPECT_EQ(DoorListBytes({after[i]}), DoorListBytes({records[i]})) << "door " << i + 1;
  }
  // No temporary file of any node is left behind.
  const std::vector<std::string> names = testing::Listing();
  for (const std::string& name : names) EXPECT_NE(name.front(), '.') << name;
  EXPECT_EQ(names.size(), 3u + kNodes);
}

// While nodes play, the sysop inserts and deletes a door again and again.
// Plays on the doors around it land on whichever record holds their door at
// that moment, so none is lost and every named door stays in the list once.
TEST(ManyNodesTest, PlaysDuringEditorInsertsAndDeletesAreAllKept) {
  testing::ScopedTempDir dir;
  const std::vector<std::string> names = {"ONE", "TWO",   "THREE", "FOUR", "FIVE",
                                          "SIX", "SEVEN", "EIGHT", "NINE", "TEN"};
  WriteFileBytes("qtdrlist.dat", DoorListBytes(testing::DoorListWithNames(names)));
  WriteFileBytes("qtbull.ans", std::string(testing::kRowLine) + "\r\n");
  // Door 3 is the one inserted and deleted: a play on the free door the
  // insert puts there would go with it, so the nodes play the others.
  // Under an emulator every run is many times slower, so that a node could
  // wait out the lock wait behind the others: half the nodes play a third
  // as often there.
  const bool emulated = !testing::EmulatorWords().empty();
  std::vector<int> played_doors = {1, 2, 4, 5, 6, 7, 8, 9};
  if (emulated) played_doors.resize(4);
  const int plays_per_node = emulated ? 20 : 60;
  std::vector<pid_t> nodes;
  for (std::size_t node = 0; node < played_doors.size(); ++node) {
    const std::string node_dir = "node" + std::to_string(node);
    testing::WriteDropFile(node_dir, "Caller");
    nodes.push_back(StartNode(static_cast<int>(node), plays_per_node, played_doors[node]));
  }
  DoorNameTable table;
  LoadDoorNames(table);
  std::size_t running = nodes.size();
  const auto reap_finished_nodes = [&] {
    for (pid_t& pid : nodes) {
      int status = 0;
      if (pid > 0 && waitpid(pid, &status, WNOHANG) == pid) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        pid = 0;
        --running;
      }
    }
  };
  const auto plays_counted = [&] {
    const std::vector<DoorRecord> now = ReadDoorList("qtdrlist.dat");
    long plays = 0;
    for (std::size_t i = 0; i < names.size() && i < now.size(); ++i) plays += now[i].TimesPlayed;
    return plays;
  };
  int edits = 0;
  while (running > 0) {
    const long plays_before = plays_counted();
    InsertDoor(3, table);
    DeleteDoor(3, table);
    ++edits;
    // A sysop edits between plays, not thousands of times a second: an
    // editor that took the lock again the moment it let it go could keep a
    // node from it for the whole lock wait on a busy machine. So the next
    // edit waits until a play has been counted, while the other nodes'
    // plays still run during it.
    do {
      reap_finished_nodes();
    } while (running > 0 && plays_counted() == plays_before);
  }
  EXPECT_GT(edits, 1);
  const std::vector<DoorRecord> after = ReadDoorList("qtdrlist.dat");
  ASSERT_EQ(after.size(), 999u);
  long total_plays = 0;
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(after[i].DoorName.view(), names[i]);  // back in place, each once
    total_plays += after[i].TimesPlayed;
  }
  for (std::size_t i = names.size(); i < after.size(); ++i) EXPECT_TRUE(after[i].IsFreeSlot());
  EXPECT_EQ(total_plays, static_cast<long>(played_doors.size()) * plays_per_node);
}

}  // namespace
}  // namespace doortally
