// example/door-wrapper as a board runs it: the door first, on the caller's
// terminal, then the play counted with nothing of DoorTally's on that
// terminal, and the door's own exit status at the end. In a tmux pane, the
// play is counted however the door ends: the terminal closed under it, TERM
// or INT to its process group, a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "test_files.h"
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
  // ends with status 7; `settings` are assignments put before it.
  ShellResult Run(const std::string& drop, const std::string& bulletin,
                  const std::string& settings = "") {
    return RunShell("DOORTALLY=" + ShellQuote(DOORTALLY_COMMAND) +
                    " DOORTALLY_HOME=" + ShellQuote(dir_.path()) + " " + settings + " sh " +
                    ShellQuote(Wrapper()) + " " + drop + " 2 " + bulletin +
                    " sh -c 'echo the door ran; exit 7' </dev/null 2>&1");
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

// ENiGMA gives the path of the drop file it wrote; an older DOOR.SYS of
// another door in the same folder must not be the one read.
TEST_F(DoorWrapperTest, TheDropFileGivenIsReadNotAnOlderOneBesideIt) {
  WriteFileBytes("node1/door32.sys",
                 "2\n5\n38400\nENiGMA 0.0.14\n42\nAda Lovelace\ncountess\n20\n55\n1\n3\n");
  const ShellResult run = Run("node1/door32.sys", "text/doors.ans");
  EXPECT_EQ(run.status, 7);
  const DoorRecord played = ReadDoorList("qtdrlist.dat")[1];
  EXPECT_EQ(played.TimesPlayed, 1);
  EXPECT_EQ(played.LastPlayer.str(), "COUNTESS");
}

// The wrapper times the door: a door left at once is a short run for a
// board that counts only runs of 45 seconds, and its history says so.
TEST_F(DoorWrapperTest, TheDoorIsTimedForTheHistory) {
  WriteFileBytes("doortally.ini", "[history]\nfile = qtplays.jsonl\nleast_seconds = 45\n");
  const ShellResult run = Run("node1", "text/doors.ans");
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].TimesPlayed, 0);
  const std::string history = ReadFileBytes("qtplays.jsonl");
  EXPECT_NE(history.find("\"counted\":false"), std::string::npos) << history;
  const bool quick = history.find("\"seconds\":0,") != std::string::npos ||
                     history.find("\"seconds\":1,") != std::string::npos;
  EXPECT_TRUE(quick) << history;
}

TEST_F(DoorWrapperTest, AFailedPlayShowsNothingAndKeepsTheDoorsStatus) {
  const ShellResult run = Run("node1", "missing/doors.ans");  // error 3 in DoorTally
  EXPECT_EQ(run.output, "the door ran\n");
  EXPECT_EQ(run.status, 7);
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].TimesPlayed, 1);  // counted before the bulletin
}

TEST_F(DoorWrapperTest, HandlesAreShownUnlessTheSysopChoseOtherwise) {
  // A board that puts the real name on line 10 and the handle on line 36.
  std::string drop = "COM1:";
  for (int line = 2; line <= 36; ++line) {
    drop += "\r\n" + (line == 10   ? std::string("Jane Smith")
                      : line == 36 ? std::string("Night Owl")
                                   : std::to_string(line));
  }
  WriteFileBytes("node1/DOOR.SYS", drop + "\r\n");
  const struct {
    const char* settings;
    const char* shown;
  } cases[] = {
      {"", "NIGHT OWL"},                        // unset: the wrapper asks for handles
      {"DOORTALLY_CALLER=real", "JANE SMITH"},  // the sysop's choice is passed on
      {"DOORTALLY_CALLER=", "JANE SMITH"},      // set empty: doortally's own default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const ShellResult run =
        Run("node1", "text/doors.ans", std::string("env -u DOORTALLY_CALLER ") + c.settings);
    EXPECT_EQ(run.status, 7);
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].LastPlayer.str(), c.shown);
  }
}

TEST_F(DoorWrapperTest, ADoortallyThatCannotRunIsLogged) {
  // A logger of our own on the path shows what would reach the system log.
  mkdir("bin", 0755);
  WriteFileBytes("bin/logger", "#!/bin/sh\necho \"$*\" >> \"$LOGGED\"\n");
  chmod("bin/logger", 0755);
  WriteFileBytes("not-executable", "");
  const std::string logged = dir_.path() + "/logged";
  const struct {
    std::string program;
    std::string line;
  } cases[] = {
      {"no-such-doortally", "no program no-such-doortally (DOORTALLY)"},
      {dir_.path() + "/not-executable",
       "cannot run " + dir_.path() + "/not-executable (DOORTALLY)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    unlink(logged.c_str());
    const ShellResult run = RunShell(
        "PATH=" + ShellQuote(dir_.path() + "/bin") + ":\"$PATH\" LOGGED=" + ShellQuote(logged) +
        " DOORTALLY=" + ShellQuote(c.program) + " DOORTALLY_HOME=" + ShellQuote(dir_.path()) +
        " sh " + ShellQuote(Wrapper()) + " node1 2 text/doors.ans sh -c 'exit 7' </dev/null 2>&1");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.status, 7);
    EXPECT_EQ(ReadFileBytes(logged), "-t doortally -p user.err door-wrapper: " + c.line + "\n");
  }
  EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].TimesPlayed, 0);
}

// The wrapper in a pane of a private tmux server, as a board's node runs it,
// and a door that sleeps until a signal ends it.
class WrapperPaneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed; the tmux tests need it";
    MakeBoard();
    mkdir("text", 0755);
    static int serial = 0;
    const std::string tmux_dir = dir_.path() + "/tmux";
    mkdir(tmux_dir.c_str(), 0700);
    tmux_ = "env -u TMUX TMUX_TMPDIR=" + ShellQuote(tmux_dir) + " tmux -L dtw" +
            std::to_string(getpid()) + "-" + std::to_string(++serial) + " -f /dev/null ";
  }
  void TearDown() override {
    if (!tmux_.empty()) Tmux("kill-server");
  }

  ShellResult Tmux(const std::string& arguments) { return RunShell(tmux_ + arguments + " 2>&1"); }

  // Starts the wrapper with this door. As the pane's process it is the
  // session's leader, the one that hears the hang-up when the terminal
  // closes. With `record_end` it runs instead under a shell that writes how
  // it ended to wrapper.end (tmux does not always learn a pane's status),
  // in a session and process group of its own, as a board starts a door.
  // False when the door did not start.
  bool Launch(const std::string& door, bool record_end = false) {
    const std::string wrapper =
        "env ASAN_OPTIONS=detect_leaks=0 DOORTALLY=" + ShellQuote(DOORTALLY_COMMAND) +
        " DOORTALLY_HOME=" + ShellQuote(dir_.path()) + " sh " + ShellQuote(Wrapper()) +
        " node1 2 text/doors.ans sh -c " + ShellQuote("echo $$ > door.pid; " + door);
    const std::string command =
        record_end
            ? "sh -c " + ShellQuote("setsid -w " + wrapper + "; echo \"exit $?\" > wrapper.end")
            : "exec " + wrapper;
    const ShellResult started =
        Tmux("start-server \\; set-option -g remain-on-exit on \\; new-session -d -s w -c " +
             ShellQuote(dir_.path()) + " " + ShellQuote(command));
    if (started.status != 0) {
      ADD_FAILURE() << "tmux did not start: " << started.output;
      return false;
    }
    return Poll([] { return FileExists("door.pid") && ReadFileBytes("door.pid").ends_with("\n"); });
  }
  // The wrapper: the door's parent; 0 when that cannot be read.
  static pid_t WrapperPid() {
    std::string door = ReadFileBytes("door.pid");
    door.pop_back();  // Launch saw its newline
    const std::string stat = ReadFileBytes("/proc/" + door + "/stat");
    // pid (comm) state ppid ...: the command may hold blanks, not ")".
    const std::size_t after_command = stat.rfind(')');
    if (after_command == std::string::npos) return 0;
    int parent = 0;
    return std::sscanf(stat.c_str() + after_command + 1, " %*c %d", &parent) == 1 ? parent : 0;
  }
  // How the wrapper ended, "exit N", once wrapper.end is written; empty
  // after the deadline.
  static std::string WrapperEnd() {
    std::string end;
    Poll([&] {
      end = FileExists("wrapper.end") ? ReadFileBytes("wrapper.end") : "";
      return end.ends_with("\n");
    });
    if (!end.empty()) end.pop_back();
    return end;
  }
  // Waits until the play is in the door list and the bulletin rebuilt.
  bool PlayCounted() {
    return Poll([] {
      return ReadDoorList("qtdrlist.dat")[1].TimesPlayed == 1 && FileExists("text/doors.ans") &&
             ReadFileBytes("text/doors.ans").find("DARK FOREST") != std::string::npos;
    });
  }

  static bool Poll(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + kPaneDeadline;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      usleep(static_cast<useconds_t>(kPanePoll.count() * 1000));
    }
    return true;
  }

  ScopedTempDir dir_;
  std::string tmux_;
};

TEST_F(WrapperPaneTest, ClosingTheTerminalUnderTheDoorStillCountsThePlay) {
  // The pane killed, then the whole server: the terminal closes and only the
  // session's leader, the wrapper, hears the hang-up from the system.
  for (const char* how : {"kill-pane -t w", "kill-server"}) {
    SCOPED_TRACE(how);
    MakeBoard();
    unlink("door.pid");
    unlink("text/doors.ans");
    ASSERT_TRUE(Launch("exec sleep 1000"));
    Tmux(how);
    EXPECT_TRUE(PlayCounted());
    EXPECT_EQ(ReadDoorList("qtdrlist.dat")[1].LastPlayer.str(), "NIGHT OWL");
    Tmux("kill-server");
  }
}

TEST_F(WrapperPaneTest, TermIntOrACrashEndsTheDoorAndCountsThePlay) {
  const struct {
    int signal;  // 0 for none
    bool group;  // to the process group, or to the wrapper alone as some boards do
    const char* door;
    int status;
  } cases[] = {
      {SIGTERM, true, "exec sleep 1000", 128 + SIGTERM},
      {SIGINT, true, "exec sleep 1000", 128 + SIGINT},
      {SIGHUP, false, "exec sleep 1000", 128 + SIGHUP},
      {0, false, "kill -SEGV $$", 128 + SIGSEGV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    MakeBoard();
    unlink("door.pid");
    unlink("text/doors.ans");
    unlink("wrapper.end");
    ASSERT_TRUE(Launch(c.door, /*record_end=*/true));
    if (c.signal != 0) {
      const pid_t wrapper = WrapperPid();
      ASSERT_GT(wrapper, 1);
      kill(c.group ? -wrapper : wrapper, c.signal);
    }
    EXPECT_TRUE(PlayCounted());
    EXPECT_EQ(WrapperEnd(), "exit " + std::to_string(c.status));
    Tmux("kill-server");
  }
}

}  // namespace
}  // namespace doortally
