// Run-time errors in the system log: the real binary, with a log socket of
// the test's own at /dev/log (a folder of the test's mounted over /dev in a
// mount namespace of its own), as a board runs it.
#include <gtest/gtest.h>
#if defined(__linux__)
#include <sys/mount.h>
#endif
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace doortally {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

// The messages the socket has received, each as its "<priority>" and its
// body, without the "date ident[pid]: " between them.
std::vector<std::string> Received(int socket_fd) {
  std::vector<std::string> messages;
  char buffer[4096];
  ssize_t got;
  while ((got = recv(socket_fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) {
    const std::string message(buffer, static_cast<std::size_t>(got));
    const std::size_t body = message.find("]: ");
    const std::size_t priority_end = message.find('>');
    EXPECT_NE(message.find(" doortally["), std::string::npos) << message;
    if (body == std::string::npos || priority_end == std::string::npos) {
      messages.push_back(message);
    } else {
      messages.push_back(message.substr(0, priority_end + 1) + message.substr(body + 3));
    }
  }
  return messages;
}

// LOG_USER with LOG_ERR and LOG_WARNING.
constexpr const char* kError = "<11>";
constexpr const char* kWarning = "<12>";

// A log socket of the test's own at `dir`/dev/log, which the runs of
// InTestLog see as /dev/log; -1 when it cannot be made.
int BindTestLog(const std::string& dir) {
  std::filesystem::create_directory(dir + "/dev");
  WriteFileBytes(dir + "/dev/null", "");
  const int log_socket = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string log_path = dir + "/dev/log";
  if (log_path.size() >= sizeof address.sun_path) return -1;
  log_path.copy(address.sun_path, log_path.size());
  if (bind(log_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return -1;
  return log_socket;
}

// Runs `body` with the current folder's dev folder as /dev, as
// InPrivateMounts does.
int InTestLog(const std::function<int()>& body) {
  return testing::InPrivateMounts([&] {
#if defined(__linux__)
    if (mount("/dev/null", "dev/null", nullptr, MS_BIND, nullptr) != 0)
      return testing::kCannotMount;
    if (mount("dev", "/dev", nullptr, MS_BIND, nullptr) != 0) return testing::kCannotMount;
#endif
    return body();
  });
}

TEST(SystemLogTest, EveryErrorAndWarningWritesOneLineAndNoLogIsNoError) {
  testing::ScopedTempDir dir;
  WriteFileBytes("qtdrlist.dat", testing::DoorListBytes(testing::DoorListWithNames({"KEEP"})));
  WriteFileBytes("qtbull.ans", "000 AAAAAAAAAAAAAAAAAAAAAAAAA\r\n");
  std::filesystem::create_directory("node1");
  const int log_socket = BindTestLog(dir.path());
  ASSERT_GE(log_socket, 0);

  struct Row {
    std::vector<std::string> line;
    std::vector<std::string> environment;
    int status;
  };
  const std::vector<Row> rows = {
      {{"nonode", "1", "b.ans"}, {}, 3},
      {{"/B", "nowhere/b.ans"}, {}, 3},
      {{"/E"}, {}, 152},  // no terminal
      {{"node1", "1", "b.ans"}, {"DOORTALLY_CALLER=alias"}, 78},
      {{"node1", "1", "b.ans"}, {}, 0},
      {{"--help"}, {}, 0},
      {{"/e"}, {}, 0},
  };
  const int status = InTestLog([&] {
    std::string statuses;
    std::string errors;
    for (const Row& row : rows) {
      testing::RunOptions options;
      options.environment = row.environment;
      const testing::RunResult run = testing::RunDoorTallyBinary(row.line, options);
      statuses += std::to_string(run.status) + " ";
      errors += run.error_output;
    }
    WriteFileBytes("errors", errors);
    // No log socket at all: the run ends as it always has.
    unlink("/dev/log");
    const testing::RunResult unlogged = testing::RunDoorTallyBinary({"nonode", "1", "b.ans"});
    WriteFileBytes("unlogged", std::to_string(unlogged.status) + " " + unlogged.output);
    WriteFileBytes("statuses", statuses);
    return 0;
  });
  if (status == testing::kCannotMount) GTEST_SKIP() << "no mount namespace here";
  ASSERT_EQ(status, 0);
  std::string expected_statuses;
  for (const Row& row : rows) expected_statuses += std::to_string(row.status) + " ";
  EXPECT_EQ(ReadFileBytes("statuses"), expected_statuses);
  // Each error line names the file, as given and resolved, the run's folder,
  // its account and the fix; a fault with no file (the console, a setting)
  // has the error alone.
  const std::string in_folder = "; run in " + dir.path() + " as ";
  const std::vector<std::string> expected = {
      std::string(kError) + "play mode, arguments nonode 1 b.ans: error 3 PATH NOT FOUND; look up "
          "nonode (" + dir.path() + "/nonode): no folder of that name" + in_folder,
      std::string(kError) + "bulletin mode, arguments /B nowhere/b.ans: error 3 PATH NOT FOUND; "
          "look up nowhere (" + dir.path() + "/nowhere): no folder of that name" + in_folder,
      std::string(kError) + "editor mode, arguments /E: error 152 DRIVE NOT READY",
      std::string(kError) + "play mode, arguments node1 1 b.ans: error 78 "
          "DOORTALLY_CALLER MUST BE UNSET, handle OR real",
      std::string(kWarning) + "play mode, arguments node1 1 b.ans: warning: no DOOR.SYS or "
          "DOOR32.SYS in node1 (" + dir.path() + "/node1): the play is counted with no caller; "
          "fix: ",
      std::string(kWarning) + "no mode, arguments /e: warning: the command line matches no "
          "mode, so nothing was done; try doortally --help",
  };
  const std::vector<std::string> received = Received(log_socket);
  ASSERT_EQ(received.size(), expected.size());
  std::string standard_error;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(received[i].starts_with(expected[i])) << received[i] << "\n" << expected[i];
    // Standard error has the same line, without the priority.
    standard_error += "doortally: " + received[i].substr(4) + "\n";
  }
  EXPECT_TRUE(received[0].ends_with("fix: the folder must exist and be searchable (x) by "
                                    "this account"))
      << received[0];
  EXPECT_TRUE(received[1].ends_with("fix: the folder nowhere must exist")) << received[1];
  // A fault with no file to name, and a warning, have nothing more.
  for (const std::size_t whole : {2, 3, 5}) EXPECT_EQ(received[whole], expected[whole]);
  EXPECT_EQ(ReadFileBytes("errors"), standard_error);
  EXPECT_EQ(ReadFileBytes("unlogged"), "3 DoorTally " DOORTALLY_VERSION
                                       " - Copyright (C) 2026 by Lantern Hill Software\n"
                                       "ERROR :PATH NOT FOUND\n");
  close(log_socket);
}

// A node's play that rewrites the bulletin in place, in a menu folder that
// only root may write, is counted, and says so at warning priority.
TEST(SystemLogTest, ABulletinRewrittenInPlaceIsAWarning) {
  SKIP_UNLESS_OTHER_ACCOUNTS();
  testing::ScopedTempDir dir;
  testing::MakeBoard();
  const int log_socket = BindTestLog(dir.path());
  ASSERT_GE(log_socket, 0);
  ASSERT_EQ(chmod("dev/log", 0666), 0);
  ASSERT_EQ(mkdir("text", 0755), 0);
  WriteFileBytes("text/doors.ans", "old");
  for (const char* name : {".", "qtdrlist.dat", "text/doors.ans"}) {
    ASSERT_EQ(chown(name, testing::kNode, testing::kBoardGroup), 0);
  }
  ASSERT_EQ(chmod(".", 0755), 0);
  ASSERT_EQ(testing::RunDoorTallyBinary({"/B", "text/doors.ans"}).status, 0);  // the lock file
  ASSERT_EQ(chmod("text", 0555), 0);
  const testing::RunOptions node = testing::RunAsNode(dir.path(), testing::kNode);
  const int status = InTestLog([&] {
    return testing::RunDoorTallyBinary({"node1", "1", "text/doors.ans"}, node).status;
  });
  if (status == testing::kCannotMount) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testing::ReadDoorList("qtdrlist.dat")[0].TimesPlayed, 1);
  EXPECT_EQ(Received(log_socket),
            (std::vector<std::string>{
                std::string(kWarning) +
                "play mode, arguments node1 1 text/doors.ans: warning: text/doors.ans rewritten "
                "in place, as this account may not write its folder text: readers may see it "
                "half written; let the board's accounts write the folder to have it replaced "
                "whole"}));
  close(log_socket);
}

}  // namespace
}  // namespace doortally
