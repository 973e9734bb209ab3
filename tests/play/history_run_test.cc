// The play history as the real binary keeps it: a line per play after the
// count, under many nodes at once; trimmed once a day; short runs logged and
// not counted; a failed append that leaves the count and the bulletin and
// ends the run with its error; and no history at all while none is set up.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "doorlist/door_record.h"
#include "play/history_line.h"
#include "test_support.h"

namespace doortally {
namespace {

using testing::ReadDoorList;
using testing::ReadFileBytes;
using testing::RunResult;
using testing::WriteFileBytes;

constexpr const char* kHistory = "qtplays.jsonl";

// A DOOR.SYS whose node line (4) is `node` and whose caller (10) is `caller`.
void WriteNodeDropFile(const std::string& folder, int node, const std::string& caller) {
  std::filesystem::create_directories(folder);
  WriteFileBytes(folder + "/DOOR.SYS", "COM1:\r\n38400\r\n8\r\n" + std::to_string(node) +
                                           "\r\n38400\r\nY\r\nY\r\nY\r\nY\r\n" + caller + "\r\n");
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The history's entries; a line that is no entry fails the test.
std::vector<HistoryEntry> HistoryEntries() {
  std::vector<HistoryEntry> entries;
  const std::string text = ReadFileBytes(kHistory);
  EXPECT_TRUE(text.empty() || text.back() == '\n');
  for (const std::string& line : LinesOf(text)) {
    const std::optional<HistoryEntry> entry = ParseHistoryLine(line);
    EXPECT_TRUE(entry) << "not a whole entry: " << line;
    if (entry) entries.push_back(*entry);
  }
  return entries;
}

// Today, `back` days ago, in UTC (the runs below are given TZ=UTC).
std::string UtcDate(int back) {
  const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) -
                   std::chrono::days(back);
  const std::chrono::year_month_day date{day};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

class HistoryRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    board_.caller = "J\xC3\xB6rg M\xC3\xBCller";  // UTF-8, stored in CP437
    board_.doors[1].TimesPlayed = 41;
    testing::MakeBoard(board_);
    WriteFileBytes("doortally.ini", "[history]\nfile = qtplays.jsonl\n");
  }

  static RunResult Play(const std::string& door, std::vector<std::string> environment = {}) {
    testing::RunOptions options;
    options.environment = std::move(environment);
    return testing::RunDoorTallyBinary({"node1", door, "doors.ans"}, options);
  }

  testing::ScopedTempDir dir_;
  testing::Board board_;
};

TEST_F(HistoryRunTest, APlayAddsItsLineAfterTheCount) {
  const RunResult run = Play("2", {"TZ=IST-5:30", "DOORTALLY_SECONDS=312"});
  ASSERT_EQ(run.status, 0) << run.error_output;
  const std::vector<HistoryEntry> entries = HistoryEntries();
  ASSERT_EQ(entries.size(), 1u);
  const HistoryEntry& entry = entries[0];
  const DoorRecord door = ReadDoorList("qtdrlist.dat")[1];
  EXPECT_EQ(door.TimesPlayed, 42);
  // The local time with its offset, dated as the list stamps the play.
  char date[32];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", door.LastPlayYear, door.LastPlayMonth,
                door.LastPlayDay);
  EXPECT_EQ(EntryDate(entry), date);
  EXPECT_EQ(entry.time.size(), 25u) << entry.time;
  EXPECT_TRUE(entry.time.ends_with("+05:30")) << entry.time;
  EXPECT_EQ(entry.node, 4);  // the test board's DOOR.SYS line 4
  EXPECT_EQ(entry.door, 2);
  EXPECT_EQ(entry.door_name, "DARK FOREST");
  EXPECT_EQ(entry.caller, "J\xC3\x96RG M\xC3\x9CLLER");  // as stored, in UTF-8
  EXPECT_EQ(entry.seconds, 312);
  EXPECT_TRUE(entry.counted);
  // Without the wrapper's seconds the line has none, and the next line follows.
  ASSERT_EQ(Play("1").status, 0);
  const std::vector<HistoryEntry> both = HistoryEntries();
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[1].door_name, "KEEP");
  EXPECT_FALSE(both[1].seconds);
  // West of Greenwich the offset is below 0, and whole hours show ":00".
  for (const auto& [zone, offset] : {std::pair{"TZ=NST3:30", "-03:30"}, {"TZ=UTC", "+00:00"}}) {
    ASSERT_EQ(Play("1", {zone}).status, 0);
    EXPECT_TRUE(HistoryEntries().back().time.ends_with(offset)) << HistoryEntries().back().time;
  }
}

TEST_F(HistoryRunTest, ManyNodesAtOnceLeaveEveryLineWholeAndTheCountsOfTheList) {
  constexpr int kNodes = 12;
  constexpr int kPlaysPerNode = 40;
  for (int node = 1; node <= kNodes; ++node) {
    WriteNodeDropFile("node" + std::to_string(node), node, "Caller " + std::to_string(node));
  }
  std::vector<pid_t> nodes;
  for (int node = 1; node <= kNodes; ++node) {
    const pid_t pid = fork();
    if (pid == 0) {
      // Doors 1 and 2 in turn, so that two records and one history are shared.
      for (int play = 0; play < kPlaysPerNode; ++play) {
        const RunResult run = testing::RunDoorTallyBinary(
            {"node" + std::to_string(node), std::to_string(1 + play % 2), "doors.ans"});
        if (run.status != 0) {
          std::fprintf(stderr, "node %d, play %d: %d %s", node, play, run.status,
                       run.error_output.c_str());
          _exit(1);
        }
      }
      _exit(0);
    }
    nodes.push_back(pid);
  }
  for (const pid_t pid : nodes) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::vector<HistoryEntry> entries = HistoryEntries();
  EXPECT_EQ(entries.size(), static_cast<std::size_t>(kNodes * kPlaysPerNode));
  std::map<int, int> per_node;
  std::map<int, int> per_door;
  for (const HistoryEntry& entry : entries) {
    ASSERT_TRUE(entry.node);
    EXPECT_EQ(entry.caller, "CALLER " + std::to_string(*entry.node));
    ++per_node[*entry.node];
    ++per_door[entry.door];
  }
  for (int node = 1; node <= kNodes; ++node) EXPECT_EQ(per_node[node], kPlaysPerNode) << node;
  const std::vector<DoorRecord> doors = ReadDoorList("qtdrlist.dat");
  EXPECT_EQ(per_door[1], doors[0].TimesPlayed);
  EXPECT_EQ(per_door[2] + 41, doors[1].TimesPlayed);
}

TEST_F(HistoryRunTest, AHistoryOlderThanKeepDaysIsTrimmedOnceADay) {
  WriteFileBytes("doortally.ini", "[history]\nfile = qtplays.jsonl\nkeep_days = 10\n");
  std::string history;
  for (int back = 30; back >= 1; --back) {
    history += HistoryLine(
        {UtcDate(back) + "T08:00:00+00:00", 1, 1, "KEEP", "OLD CALLER", std::nullopt, true});
  }
  WriteFileBytes(kHistory, history);
  ASSERT_EQ(Play("1", {"TZ=UTC"}).status, 0);
  std::vector<HistoryEntry> entries = HistoryEntries();
  ASSERT_EQ(entries.size(), 11u);  // days 10 to 1 back, and today's play
  EXPECT_EQ(EntryDate(entries.front()), UtcDate(10));
  EXPECT_EQ(EntryDate(entries.back()), UtcDate(0));
  EXPECT_EQ(entries.back().caller, "J\xC3\x96RG M\xC3\x9CLLER");
  // The day's later plays only append: the file is the same one.
  struct stat trimmed {};
  ASSERT_EQ(stat(kHistory, &trimmed), 0);
  ASSERT_EQ(Play("2", {"TZ=UTC"}).status, 0);
  struct stat later {};
  ASSERT_EQ(stat(kHistory, &later), 0);
  EXPECT_EQ(later.st_ino, trimmed.st_ino);
  EXPECT_EQ(HistoryEntries().size(), 12u);
  for (const std::string& name : testing::Listing()) EXPECT_NE(name.front(), '.') << name;
}

TEST_F(HistoryRunTest, AShortRunIsLoggedAndChangesNothingElse) {
  WriteFileBytes("doortally.ini", "[history]\nfile = qtplays.jsonl\nleast_seconds = 45\n");
  const std::string list = ReadFileBytes("qtdrlist.dat");
  struct Row {
    std::vector<std::string> environment;
    bool counted;
  };
  const Row rows[] = {
      {{"DOORTALLY_SECONDS=44"}, false},
      {{"DOORTALLY_SECONDS=0"}, false},
      {{"DOORTALLY_SECONDS=45"}, true},
      {{}, true},  // the wrapper does not say: the run counts
  };
  for (const Row& row : rows) {
    std::filesystem::remove(kHistory);
    std::filesystem::remove("doors.ans");
    WriteFileBytes("qtdrlist.dat", list);
    const RunResult run = Play("2", row.environment);
    const std::string what = row.environment.empty() ? "unset" : row.environment[0];
    EXPECT_EQ(run.status, 0) << what << run.error_output;
    const std::vector<HistoryEntry> entries = HistoryEntries();
    ASSERT_EQ(entries.size(), 1u) << what;
    EXPECT_EQ(entries[0].counted, row.counted) << what;
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].TimesPlayed, row.counted ? 42 : 41) << what;
    EXPECT_EQ(testing::FileExists("doors.ans"), row.counted) << what;
    EXPECT_EQ(run.error_output.find("not counted") != std::string::npos, !row.counted)
        << what << ": " << run.error_output;
    if (!row.counted) {
      EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), list) << what;
    }
  }
  // Without a history a short run is still not counted, and no history made.
  WriteFileBytes("doortally.ini", "[history]\nleast_seconds = 45\n");
  std::filesystem::remove(kHistory);
  WriteFileBytes("qtdrlist.dat", list);
  const RunResult run = Play("2", {"DOORTALLY_SECONDS=10"});
  EXPECT_EQ(run.status, 0) << run.error_output;
  EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), list);
  EXPECT_FALSE(testing::FileExists(kHistory));
  EXPECT_NE(run.error_output.find("not counted"), std::string::npos) << run.error_output;
}

TEST_F(HistoryRunTest, AWrongSecondsSettingTouchesNothing) {
  const std::string list = ReadFileBytes("qtdrlist.dat");
  for (const char* value : {"-1", "+5", "4.5", "12s", " 5", "99999999999999999999"}) {
    const RunResult run = Play("2", {std::string("DOORTALLY_SECONDS=") + value});
    EXPECT_EQ(run.status, 78) << value;
    EXPECT_NE(run.output.find("ERROR :DOORTALLY_SECONDS MUST BE UNSET OR A WHOLE NUMBER OF "
                              "SECONDS\n"),
              std::string::npos)
        << value << ": " << run.output;
    EXPECT_NE(run.error_output.find("DOORTALLY_SECONDS"), std::string::npos) << value;
    EXPECT_EQ(ReadFileBytes("qtdrlist.dat"), list) << value;
    EXPECT_FALSE(testing::FileExists(kHistory)) << value;
    EXPECT_FALSE(testing::FileExists("doors.ans")) << value;
  }
}

TEST_F(HistoryRunTest, AFailedAppendKeepsTheCountAndTheBulletinAndEndsTheRun) {
  // A history at the file-size limit: the line's write stops short. The
  // list and the bulletin lie well below the limit.
  constexpr rlim_t kLimit = 256 * 1024;
  const std::string line =
      HistoryLine({"2026-12-24T08:00:00+00:00", 1, 1, "KEEP", "X", std::nullopt, true});
  std::string full_history = testing::Repeat(line, static_cast<int>((kLimit - 200) / line.size()));
  // Twenty bytes short of the limit, a line that is no entry filling it.
  full_history += std::string(kLimit - 21 - full_history.size(), 'x') + "\n";
  struct Row {
    const char* what;
    void (*make)(const std::string& full);
    std::optional<rlim_t> limit;
    int status;
  };
  const Row rows[] = {
      {"a write that stops short", [](const std::string& full) { WriteFileBytes(kHistory, full); },
       kLimit, 101},
      {"a folder in its place",
       [](const std::string&) { std::filesystem::create_directory(kHistory); }, std::nullopt, 5},
  };
  for (const Row& row : rows) {
    std::filesystem::remove_all(kHistory);
    std::filesystem::remove("doors.ans");
    row.make(full_history);
    const std::string before =
        std::filesystem::is_regular_file(kHistory) ? ReadFileBytes(kHistory) : "";
    const int count = ReadDoorList("qtdrlist.dat")[1].TimesPlayed;
    testing::RunOptions options;
    options.file_size_limit = row.limit;
    const RunResult run = testing::RunDoorTallyBinary({"node1", "2", "doors.ans"}, options);
    EXPECT_EQ(run.status, row.status) << row.what << ": " << run.error_output;
    EXPECT_NE(run.error_output.find(kHistory), std::string::npos) << row.what << run.error_output;
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].TimesPlayed, count + 1) << row.what;
    EXPECT_NE(ReadFileBytes("doors.ans").find(std::to_string(count + 1)), std::string::npos)
        << row.what << ": the bulletin shows the count";
    if (std::filesystem::is_regular_file(kHistory)) {
      EXPECT_EQ(ReadFileBytes(kHistory), before) << row.what << ": the line taken back";
    }
  }
}

TEST_F(HistoryRunTest, NoHistoryIsMadeWhileNoneIsSetUp) {
  // The same play on a board without doortally.ini, one whose ini keeps no
  // history, and one with the history: the list and the bulletin come out
  // the same, and only the last has a history.
  const std::string list = ReadFileBytes("qtdrlist.dat");
  struct Row {
    const char* what;
    std::optional<std::string> ini;
    bool history;
  };
  const Row rows[] = {
      {"no doortally.ini", std::nullopt, false},
      {"an ini without a history file", "[history]\nkeep_days = 30\n", false},
      {"least_seconds without a history", "[history]\nleast_seconds = 45\n", false},
      {"a history", "[history]\nfile = qtplays.jsonl\n", true},
  };
  std::optional<std::string> first_bulletin;
  for (const Row& row : rows) {
    std::filesystem::remove("doortally.ini");
    std::filesystem::remove("doors.ans");
    std::filesystem::remove(kHistory);
    WriteFileBytes("qtdrlist.dat", list);
    if (row.ini) WriteFileBytes("doortally.ini", *row.ini);
    const RunResult run = Play("2", {"DOORTALLY_SECONDS=300"});
    ASSERT_EQ(run.status, 0) << row.what << run.error_output;
    EXPECT_EQ(run.error_output, "") << row.what;
    EXPECT_EQ(testing::FileExists(kHistory), row.history) << row.what;
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].TimesPlayed, 42) << row.what;
    const std::string bulletin = ReadFileBytes("doors.ans");
    if (!first_bulletin) first_bulletin = bulletin;
    EXPECT_EQ(bulletin, *first_bulletin) << row.what;
    std::vector<std::string> expected = {"doors.ans", "node1", "qtbull.ans", "qtdrlist.dat"};
    if (row.ini) expected.insert(expected.begin() + 1, "doortally.ini");
    if (row.history) expected.push_back(kHistory);
    EXPECT_EQ(testing::Listing(), expected) << row.what;
  }
}

// The README's shared board: a folder of root's in the board's group,
// setgid and writable by the group, nodes under umask 002.
class SharedHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SKIP_UNLESS_OTHER_ACCOUNTS();
    chmod(scratch_.path().c_str(), 0755);
    std::filesystem::create_directory("board");
    std::filesystem::current_path("board");
    testing::MakeBoard();
    WriteFileBytes("doortally.ini", "[history]\nfile = qtplays.jsonl\nkeep_days = 10\n");
    for (const char* name : {"qtdrlist.dat", "qtbull.ans", "node1/DOOR.SYS"}) {
      ASSERT_EQ(chown(name, 0, testing::kBoardGroup), 0);
      ASSERT_EQ(chmod(name, 0664), 0);
    }
    ASSERT_EQ(chown(".", 0, testing::kBoardGroup), 0);
    ASSERT_EQ(chmod(".", 02775), 0);
    previous_umask_ = umask(002);
  }
  void TearDown() override { umask(previous_umask_); }
  RunResult Play(std::optional<uid_t> uid) const {
    const testing::RunOptions options =
        uid ? testing::RunAsNode(scratch_.path(), *uid) : testing::RunOptions();
    return testing::RunDoorTallyBinary({"node1", "1", "doors.ans"}, options);
  }

  testing::ScopedTempDir scratch_;
  mode_t previous_umask_ = 022;
};

TEST_F(SharedHistoryTest, RootAndEveryNodeAppendAndTrimTheSameHistory) {
  // Made by root, it is the board's: the nodes append to it and trim it.
  WriteFileBytes(kHistory, HistoryLine({"2020-01-01T08:00:00+00:00", 1, 1, "KEEP", "OLD",
                                        std::nullopt, true}));
  ASSERT_EQ(chown(kHistory, 0, testing::kBoardGroup), 0);
  ASSERT_EQ(chmod(kHistory, 0664), 0);
  ASSERT_EQ(Play(testing::kNode).status, 0);  // appends, then trims the old line
  ASSERT_EQ(Play(testing::kOtherNode).status, 0);
  ASSERT_EQ(Play(std::nullopt).status, 0);
  const std::vector<HistoryEntry> entries = HistoryEntries();
  ASSERT_EQ(entries.size(), 3u);
  for (const HistoryEntry& entry : entries) EXPECT_EQ(entry.caller, "NIGHT OWL");
  struct stat info {};
  ASSERT_EQ(stat(kHistory, &info), 0);
  EXPECT_EQ(info.st_gid, testing::kBoardGroup);
  EXPECT_EQ(info.st_mode & 0777, 0664u);
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 3);
}

// A link is refused where it is used, after the count: the history's
// append reports it; the summary, a shortcut, is passed over. Neither may
// stop the play before, as the check that the bulletin names none of the
// board's files would if it gave up on them.
TEST_F(SharedHistoryTest, ANodesLinkInPlaceOfTheHistoryOrItsSummaryIsNotFollowedByRoot) {
  WriteFileBytes("../private", "root's own\n");
  ASSERT_EQ(Play(std::nullopt).status, 0);  // the bulletin is there, and the history
  std::filesystem::remove(kHistory);
  const std::string summary = std::string(kHistory) + ".sum";
  const struct {
    std::string planted;
    int status;
  } rows[] = {{kHistory, 5}, {summary, 0}};
  int plays = 1;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.planted);
    std::filesystem::create_symlink("../private", row.planted);
    ASSERT_EQ(lchown(row.planted.c_str(), testing::kNode, testing::kBoardGroup), 0);
    const RunResult run = Play(std::nullopt);
    EXPECT_EQ(run.status, row.status) << run.error_output;
    if (row.status != 0) {
      EXPECT_NE(run.error_output.find(row.planted), std::string::npos) << run.error_output;
    }
    EXPECT_EQ(ReadFileBytes("../private"), "root's own\n");
    // The count and the bulletin are kept all the same.
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[0].TimesPlayed, ++plays);
    EXPECT_TRUE(testing::FileExists("doors.ans"));
    std::filesystem::remove(row.planted);
  }
}

}  // namespace
}  // namespace doortally
