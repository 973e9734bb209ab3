// The terminal back end on a real pseudo-terminal: a forked driver process
// takes the pty as its controlling terminal, shows a screen and reports the
// keys it reads; the test plays the terminal on the master side, reading the
// output through the VT interpreter and typing, resizing and hanging up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "console/key_decoder.h"
#include "console/terminal.h"
#include "console/vt_screen.h"
#include "console/vt_writer.h"
#include "files/run_error.h"
#include "shell/signals.h"

namespace doortally {
namespace {

using testing::VtScreen;

ScreenBuffer DriverScreen() {
  ScreenBuffer screen;
  screen.fill(Cell{' ', 0x17});
  const std::string_view title = "DRIVER \x01\x10\xB0";
  for (std::size_t i = 0; i < title.size(); ++i) {
    CellAt(screen, Row(1), Column(1 + static_cast<int>(i))) =
        Cell{static_cast<std::uint8_t>(title[i]), 0x1E};
  }
  CellAt(screen, Row(kScreenRows), Column(kScreenColumns)) = Cell{'Z', 0x4F};
  return screen;
}
constexpr int kDriverCursorColumn = 5, kDriverCursorRow = 3;

void Report(int fd, const std::string& line) {
  const std::string text = line + "\n";
  [[maybe_unused]] const ssize_t put = write(fd, text.data(), text.size());
}

// The child's whole life: show the screen, report keys until Esc (or, when
// Esc does not end it, until a break), and report how it ended after the
// terminal object is gone.
int Drive(int report_fd, bool draw, bool esc_ends, Charset charset) {
  try {
    {
      const std::unique_ptr<Terminal> terminal = Terminal::Create(charset);
      const ScreenBuffer screen = DriverScreen();
      while (draw) {
        terminal->Show(screen, kDriverCursorColumn, kDriverCursorRow);
        const KeyStroke key = terminal->ReadKeystroke();
        Report(report_fd, "key " + std::to_string(key.scan) + "/" + std::to_string(key.ch));
        if (esc_ends && key == KeyStroke{1, 27}) break;
      }
    }
    Report(report_fd, "end");
  } catch (const UserBreak&) {
    Report(report_fd, "break");
  } catch (const RunError& error) {
    Report(report_fd, "error " + std::to_string(error.code));
  }
  return 0;
}

struct DriverSetup {
  const char* term = "xterm-256color";  // nullptr: TERM unset
  bool stdin_from_null = false;
  bool stdout_to_null = false;
  int columns = 100;
  int rows = 30;
  bool draw = true;  // false: the terminal is made and given back unused
  bool esc_ends = true;
  Charset charset = Charset::kUtf8;
};

class DriverProcess {
 public:
  explicit DriverProcess(const DriverSetup& setup) : screen_(setup.charset) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) std::abort();
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    Resize(setup.columns, setup.rows);
    tcgetattr(slave_, &initial_modes_);
    int report[2];
    if (slave_ < 0 || pipe(report) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      close(report[0]);
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      const int null = open("/dev/null", O_RDWR);
      dup2(setup.stdin_from_null ? null : slave_, STDIN_FILENO);
      dup2(setup.stdout_to_null ? null : slave_, STDOUT_FILENO);
      if (setup.term) {
        setenv("TERM", setup.term, 1);
      } else {
        unsetenv("TERM");
      }
      InstallBreakHandlers();
      _exit(Drive(report[1], setup.draw, setup.esc_ends, setup.charset));
    }
    close(report[1]);
    report_ = report[0];
  }
  ~DriverProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    close(slave_);
    close(report_);
  }

  void Send(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  void HangUp() {
    close(master_);
    master_ = -1;
  }
  void Signal(int signal) { kill(pid_, signal); }

  // Reads the terminal's output and the driver's reports until `done` holds;
  // false if that does not happen within a generous limit.
  bool PumpUntil(const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      pollfd fds[] = {{master_, POLLIN, 0}, {reports_open_ ? report_ : -1, POLLIN, 0}};
      if (poll(fds, 2, 100) <= 0) continue;
      char bytes[4096];
      if (master_ >= 0 && (fds[0].revents & POLLIN)) {
        const ssize_t got = read(master_, bytes, sizeof bytes);
        if (got > 0) {
          output_.append(bytes, static_cast<std::size_t>(got));
          screen_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)));
        }
      }
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        const ssize_t got = read(report_, bytes, sizeof bytes);
        if (got > 0) reports_.append(bytes, static_cast<std::size_t>(got));
        if (got <= 0) reports_open_ = false;
      }
    }
    return true;
  }
  bool WaitForReports(const std::string& expected) {
    return PumpUntil([&] { return reports_.size() >= expected.size(); }) && reports_ == expected;
  }
  bool WaitForScreen() {
    const ScreenBuffer expected = DriverScreen();
    return PumpUntil([&] { return screen_.Shows(expected); });
  }
  // Waits for the driver to end; its exit status.
  int Join() {
    PumpUntil([&] { return !reports_open_; });
    int status = -1;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // What the driver wrote before it ended is all in the pty by now.
    pollfd fd{master_, POLLIN, 0};
    char bytes[4096];
    while (master_ >= 0 && poll(&fd, 1, 0) > 0 && (fd.revents & POLLIN)) {
      const ssize_t got = read(master_, bytes, sizeof bytes);
      if (got <= 0) break;
      output_.append(bytes, static_cast<std::size_t>(got));
      screen_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)));
    }
    return status;
  }
  // Bytes typed on the terminal that the driver has not read yet.
  bool InputPending() const {
    int count = 0;
    return ioctl(slave_, FIONREAD, &count) == 0 && count > 0;
  }
  bool ModesRestored() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_lflag == initial_modes_.c_lflag && now.c_iflag == initial_modes_.c_iflag &&
           now.c_oflag == initial_modes_.c_oflag;
  }
  bool InRawMode() const {
    termios now{};
    tcgetattr(slave_, &now);
    return (now.c_lflag & (ECHO | ICANON | ISIG)) == 0;
  }

  const VtScreen& screen() const { return screen_; }
  const std::string& output() const { return output_; }
  const std::string& reports() const { return reports_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;
  int report_ = -1;
  bool reports_open_ = true;
  termios initial_modes_{};
  VtScreen screen_;
  std::string output_;
  std::string reports_;
};

bool EndsWith(const std::string& text, std::string_view tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(TerminalVtTest, ShowsTheScreenReadsKeysAndGivesTheTerminalBack) {
  DriverProcess driver({});
  ASSERT_TRUE(driver.WaitForScreen()) << driver.screen().RowText(1);
  EXPECT_TRUE(driver.InRawMode());
  EXPECT_TRUE(driver.screen().alternate_screen());
  EXPECT_FALSE(driver.screen().autowrap());
  EXPECT_EQ(driver.screen().column(), kDriverCursorColumn);
  EXPECT_EQ(driver.screen().row(), kDriverCursorRow);

  // One burst, as a fast typist or a paste gives it; the lone Esc at the end
  // is told from a sequence by the wait.
  driver.Send("\x1b[A\xc3\xa9\xe2\x82\xac\x1bOBx\x1b[1;5C\r\x7f\x1b");
  EXPECT_TRUE(driver.WaitForReports(
      "key 72/0\nkey 0/130\nkey 80/0\nkey 45/120\nkey 77/0\nkey 28/13\nkey 14/8\nkey 1/27\nend\n"))
      << driver.reports();
  EXPECT_EQ(driver.Join(), 0);
  EXPECT_TRUE(driver.screen().errors().empty()) << driver.screen().errors().front();
  EXPECT_TRUE(EndsWith(driver.output(), kVtLeave));
  EXPECT_TRUE(driver.ModesRestored());
}

// A PC-ANSI terminal: the screen in CP437 bytes and bold, and its keys as it
// sends them: Ins, PgUp, PgDn and End as ANSI-BBS codes, DEL for Delete and
// BS for Backspace, typed CP437 bytes as they are.
TEST(TerminalVtTest, APcAnsiTerminalGetsCp437AndIsReadAsItTypes) {
  DriverProcess driver({.charset = Charset::kCp437});
  ASSERT_TRUE(driver.WaitForScreen()) << driver.screen().RowText(1);
  EXPECT_NE(driver.output().find("\x1b[0;1;33;44mDRIVER o>\xb0"), std::string::npos);
  driver.Send("\x1b[@\x1b[V\x1b[U\x1b[K\x7f\x08\x82\xb0\x1b[A\x1b");
  EXPECT_TRUE(driver.WaitForReports(
      "key 82/0\nkey 73/0\nkey 81/0\nkey 79/0\nkey 83/0\nkey 14/8\nkey 0/130\nkey 0/176\n"
      "key 72/0\nkey 1/27\nend\n"))
      << driver.reports();
  EXPECT_EQ(driver.Join(), 0);
  EXPECT_TRUE(driver.screen().errors().empty()) << driver.screen().errors().front();
  EXPECT_TRUE(driver.ModesRestored());
}

TEST(TerminalVtTest, EveryBreakEndsTheReadAndRestoresTheTerminal) {
  const std::pair<const char*, std::function<void(DriverProcess&)>> breaks[] = {
      {"Ctrl-C", [](DriverProcess& d) { d.Send("\x03"); }},
      {"SIGTERM", [](DriverProcess& d) { d.Signal(SIGTERM); }},
      {"SIGHUP", [](DriverProcess& d) { d.Signal(SIGHUP); }},
      {"SIGINT", [](DriverProcess& d) { d.Signal(SIGINT); }},
  };
  for (const auto& [name, make_break] : breaks) {
    SCOPED_TRACE(name);
    DriverProcess driver({});
    ASSERT_TRUE(driver.WaitForScreen());
    make_break(driver);
    EXPECT_TRUE(driver.WaitForReports("break\n")) << driver.reports();
    EXPECT_EQ(driver.Join(), 0);
    EXPECT_TRUE(EndsWith(driver.output(), kVtLeave));
    EXPECT_TRUE(driver.ModesRestored());
  }
}

// A run that fails before its first frame (a door list that cannot be
// loaded) must not switch screens under the user.
TEST(TerminalVtTest, ATerminalGivenBackBeforeAnyFrameWritesNothing) {
  DriverProcess driver({.draw = false});
  EXPECT_TRUE(driver.WaitForReports("end\n")) << driver.reports();
  EXPECT_EQ(driver.Join(), 0);
  EXPECT_EQ(driver.output(), "");
  EXPECT_TRUE(driver.ModesRestored());
}

TEST(TerminalVtTest, ATerminalThatGoesAwayIsABreakNotASpin) {
  DriverProcess driver({});
  ASSERT_TRUE(driver.WaitForScreen());
  driver.HangUp();
  EXPECT_TRUE(driver.WaitForReports("break\n")) << driver.reports();
  EXPECT_EQ(driver.Join(), 0);
}

TEST(TerminalVtTest, ASmallTerminalShowsANoticeUntilResized) {
  DriverProcess driver({.columns = 80, .rows = 25, .esc_ends = false});
  ASSERT_TRUE(driver.WaitForScreen());
  driver.Resize(60, 20);
  ASSERT_TRUE(driver.PumpUntil([&] {
    return driver.screen().RowText(2).starts_with("This terminal is 60 x 20.");
  })) << driver.screen().RowText(2);
  EXPECT_FALSE(driver.screen().cursor_visible());
  // A key and an arrow, ignored while the notice is up, then Esc, which it
  // lets through. The terminal keeps the order of what is typed, so once the
  // Esc is reported the driver has read the other two: the resize cannot
  // overtake them, however late the bytes reach the driver's side.
  driver.Send("a\x1b[B\x1b");
  ASSERT_TRUE(driver.WaitForReports("key 1/27\n")) << driver.reports();

  driver.Resize(80, 25);
  ASSERT_TRUE(driver.WaitForScreen()) << driver.screen().RowText(1);
  EXPECT_TRUE(driver.screen().cursor_visible());
  driver.Send("b\x03");
  EXPECT_TRUE(driver.WaitForReports("key 1/27\nkey 48/98\nbreak\n")) << driver.reports();
  EXPECT_EQ(driver.Join(), 0);
  EXPECT_TRUE(driver.screen().errors().empty()) << driver.screen().errors().front();
}

TEST(TerminalVtTest, TheNoticeIsForTerminalsNarrowerOrShorterThan80By25) {
  struct Size {
    int columns;
    int rows;
    bool notice;
  };
  const Size sizes[] = {
      {79, 25, true}, {80, 24, true}, {40, 10, true}, {80, 25, false}, {132, 43, false},
  };
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + " x " + std::to_string(size.rows));
    DriverProcess driver({.columns = size.columns, .rows = size.rows});
    if (size.notice) {
      const std::string line = "This terminal is " + std::to_string(size.columns) + " x " +
                               std::to_string(size.rows) + ".";
      EXPECT_TRUE(driver.PumpUntil([&] { return driver.screen().RowText(2).starts_with(line); }))
          << driver.screen().RowText(2);
    } else {
      EXPECT_TRUE(driver.WaitForScreen()) << driver.screen().RowText(1);
    }
    driver.Send("\x03");
    EXPECT_TRUE(driver.WaitForReports("break\n")) << driver.reports();
    EXPECT_EQ(driver.Join(), 0);
  }
}

// Over a network an arrow key can come in two packets: the rest of it within
// the escape wait still makes the key, and a lone Esc stays Esc.
TEST(TerminalVtTest, AnArrowKeySplitAfterItsEscapeIsStillTheKey) {
  // The rest is sent once the driver has read the Esc; on a machine so busy
  // that this test does not get to send it within the wait, it tries anew.
  std::string reports;
  for (int attempt = 0; attempt < 3 && reports != "key 80/0\nkey 1/27\nend\n"; ++attempt) {
    DriverProcess driver({});
    ASSERT_TRUE(driver.WaitForScreen());
    driver.Send("\x1b");
    // Until the driver has read the Esc: seen arriving and gone, or 5 ms passed.
    bool arrived = false;
    for (int polls = 0; polls < 50; ++polls) {
      const bool pending = driver.InputPending();
      if (arrived && !pending) break;
      arrived = arrived || pending;
      usleep(100);
    }
    driver.Send("[B");
    driver.Send("\x1b");
    EXPECT_EQ(driver.Join(), 0);  // the driver ends at the Esc
    reports = driver.reports();
  }
  EXPECT_EQ(reports, "key 80/0\nkey 1/27\nend\n");
}

// The notice names Esc and Ctrl-C: both act while it is up, other keys not.
TEST(TerminalVtTest, TheKeysTheNoticeNamesLeaveFromIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"\x1b", "key 1/27\nend\n"},
      {"\x03", "break\n"},
  };
  for (const auto& [key, reports] : cases) {
    SCOPED_TRACE(reports);
    DriverProcess driver({.columns = 40, .rows = 10});
    ASSERT_TRUE(driver.PumpUntil([&] {
      return driver.screen().RowText(4).starts_with("Esc: save and leave.");
    })) << driver.screen().RowText(4);
    driver.Send(std::string("a\x1b[B") + key);
    EXPECT_TRUE(driver.WaitForReports(reports)) << driver.reports();
    EXPECT_EQ(driver.Join(), 0);
    EXPECT_TRUE(driver.ModesRestored());
  }
}

TEST(TerminalVtTest, NoTerminalIsError152AtOnceWithNothingDrawn) {
  const std::pair<const char*, DriverSetup> cases[] = {
      {"TERM unset", {.term = nullptr}},
      {"TERM dumb", {.term = "dumb"}},
      {"TERM empty", {.term = ""}},
      {"stdin redirected", {.stdin_from_null = true}},
      {"stdout redirected", {.stdout_to_null = true}},
  };
  for (const auto& [name, setup] : cases) {
    SCOPED_TRACE(name);
    DriverProcess driver(setup);
    EXPECT_TRUE(driver.WaitForReports("error 152\n")) << driver.reports();
    EXPECT_EQ(driver.Join(), 0);
    EXPECT_EQ(driver.output(), "");
    EXPECT_TRUE(driver.ModesRestored());
  }
}

}  // namespace
}  // namespace doortally
