// The real doortally binary in a tmux pane, as a sysop's terminal: a private
// tmux server (its own -L socket and TMUX_TMPDIR under the test's scratch
// directory) runs `doortally /E` in <scratch>/board; the test types with
// send-keys, reads the screen with capture-pane (glyphs and colours), and
// waits for what it expects with a deadline, never a fixed sleep.
//
// A small shell script around the binary records the terminal modes before
// and after the run, the binary's pid and its exit status, and then keeps the
// pane open, so the screen the run left behind can still be read.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

namespace doortally::testing {

// Generous, for sanitizer builds on a busy machine; polling keeps it fast.
inline constexpr std::chrono::seconds kPaneDeadline{10};
inline constexpr std::chrono::milliseconds kPanePoll{10};

inline std::string ShellQuote(std::string_view text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct ShellResult {
  int status = -1;
  std::string output;
};

inline ShellResult RunShell(const std::string& command) {
  ShellResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  std::size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

inline bool TmuxInstalled() { return RunShell("command -v tmux >/dev/null 2>&1").status == 0; }

// Colours as the terminal holds them: ANSI colour indexes 0..15, -1 for the
// terminal's default.
struct Colours {
  int fg = -1;
  int bg = -1;
  friend bool operator==(const Colours&, const Colours&) = default;
};

inline std::string ToString(const Colours& c) {
  return std::to_string(c.fg) + "/" + std::to_string(c.bg);
}

// What capture-pane -e shows: one glyph (UTF-8) and its colours per cell.
class PaneScreen {
 public:
  static PaneScreen Parse(std::string_view capture) {
    PaneScreen screen;
    screen.rows_.emplace_back();
    Colours now;
    std::size_t at = 0;
    while (at < capture.size()) {
      const unsigned char c = static_cast<unsigned char>(capture[at]);
      if (c == '\n') {
        screen.rows_.emplace_back();
        ++at;
      } else if (c == 0x1B && at + 1 < capture.size() && capture[at + 1] == '[') {
        std::size_t end = at + 2;
        while (end < capture.size() && (capture[end] < 0x40 || capture[end] > 0x7E)) ++end;
        if (end < capture.size() && capture[end] == 'm') {
          ApplySgr(capture.substr(at + 2, end - at - 2), now);
        }
        at = end + 1;
      } else {
        std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        screen.rows_.back().push_back({std::string(capture.substr(at, length)), now});
        at += length;
      }
    }
    while (!screen.rows_.empty() && screen.rows_.back().empty()) screen.rows_.pop_back();
    return screen;
  }

  friend bool operator==(const PaneScreen&, const PaneScreen&) = default;

  int rows() const { return static_cast<int>(rows_.size()); }

  // `count` glyphs from column `col` of row `row` (1-based); blanks past the
  // end of what was captured.
  std::string Text(int row, int col, int count) const {
    std::string text;
    for (int c = col; c < col + count; ++c) text += CellAt(row, c).glyph;
    return text;
  }
  // A whole row, trailing blanks dropped.
  std::string Row(int row) const {
    std::string text = Text(row, 1, RowWidth(row));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  Colours ColoursAt(int row, int col) const { return CellAt(row, col).colours; }
  bool Contains(std::string_view text) const {
    for (int r = 1; r <= rows(); ++r) {
      if (Row(r).find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::string Dump() const {
    std::string dump;
    for (int r = 1; r <= rows(); ++r) dump += Row(r) + "\n";
    return dump;
  }

 private:
  struct Cell {
    std::string glyph = " ";
    Colours colours;
    friend bool operator==(const Cell&, const Cell&) = default;
  };

  int RowWidth(int row) const {
    return row >= 1 && row <= rows()
               ? static_cast<int>(rows_[static_cast<std::size_t>(row - 1)].size())
               : 0;
  }
  Cell CellAt(int row, int col) const {
    if (col < 1 || col > RowWidth(row)) return {};
    return rows_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
  }

  static void ApplySgr(std::string_view params, Colours& colours) {
    std::vector<int> codes;
    int value = 0;
    for (char c : params) {
      if (c == ';' || c == ':') {
        codes.push_back(value);
        value = 0;
      } else if (c >= '0' && c <= '9') {
        value = value * 10 + (c - '0');
      }
    }
    codes.push_back(value);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      const int code = codes[i];
      if (code == 0) {
        colours = {};
      } else if (code >= 30 && code <= 37) {
        colours.fg = code - 30;
      } else if (code >= 90 && code <= 97) {
        colours.fg = code - 90 + 8;
      } else if (code == 39) {
        colours.fg = -1;
      } else if (code >= 40 && code <= 47) {
        colours.bg = code - 40;
      } else if (code >= 100 && code <= 107) {
        colours.bg = code - 100 + 8;
      } else if (code == 49) {
        colours.bg = -1;
      } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
        (code == 38 ? colours.fg : colours.bg) = codes[i + 2];
        i += 2;
      }
    }
  }

  std::vector<std::vector<Cell>> rows_;
};

// One run of `doortally /E` (or of another mode shown on a terminal) in a
// pane of its own tmux server.
class EditorPane {
 public:
  // Prepares the board directory; Launch starts the run.
  // The pane's own files live in `scratch`; the board is <scratch>/board
  // unless another is given (a second editor on one board). `mode` is the
  // one word the binary is given.
  explicit EditorPane(const std::string& scratch, const std::string& board = {},
                      const std::string& mode = "/E")
      : scratch_(scratch), board_(board.empty() ? scratch + "/board" : board) {
    static int serial = 0;
    socket_ = "dt" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    const std::string tmux_dir = scratch + "/tmux-" + std::to_string(serial);
    mkdir(board_.c_str(), 0755);
    mkdir(tmux_dir.c_str(), 0700);
    prefix_ = "env -u TMUX TMUX_TMPDIR=" + ShellQuote(tmux_dir) + " tmux -u -L " + socket_ +
              " -f /dev/null ";
    // Each run gets fresh marker files.
    for (const char* name : {"stty.before", "stty.after", "status", "doortally.pid"})
      unlink((scratch_ + "/" + name).c_str());
    // A sanitizer build's exit-time leak check can hang once the pane's
    // terminal is gone; the leak check of the editor runs in-process instead.
    // Its arguments: the binary, and the folder for the marker files.
    WriteFileBytes(scratch_ + "/run.sh",
                   "export ASAN_OPTIONS=detect_leaks=0\n"
                   "stty -g > \"$2\"/stty.before\n"
                   "sh -c 'echo $$ > \"$1\"/doortally.pid; exec \"$0\" " +
                       mode +
                       "' \"$1\" \"$2\"\n"
                       "echo $? > \"$2\"/status\n"
                       "stty -g > \"$2\"/stty.after\n"
                       "read ignored\n");
  }
  void Launch(int columns = 80, int rows = 25) {
    const ShellResult started =
        Tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
             " -s e2e -c " + ShellQuote(board_) + " " +
             ShellQuote("sh " + ShellQuote(scratch_ + "/run.sh") + " " +
                        ShellQuote(DOORTALLY_COMMAND) + " " + ShellQuote(scratch_)));
    started_ = started.status == 0;
    if (!started_) ADD_FAILURE() << "tmux did not start: " << started.output;
  }
  ~EditorPane() {
    // Ends this server's panes (SIGHUP): the wrapper script, and the binary
    // if the test left it running.
    Tmux("kill-server");
    const pid_t pid = BinaryPid();
    // One that outlives the bound is stuck (a sanitizer's exit-time check can
    // hang once its terminal is gone): it is ours, so it goes.
    if (!PollUntil([&] { return pid <= 0 || kill(pid, 0) != 0; })) kill(pid, SIGKILL);
  }
  EditorPane(const EditorPane&) = delete;
  EditorPane& operator=(const EditorPane&) = delete;

  const std::string& board() const { return board_; }
  std::string DoorListPath() const { return board_ + "/qtdrlist.dat"; }

  // Keys by tmux's names (Enter, Down, NPage, IC, C-c ...), in one burst.
  void Keys(const std::vector<std::string>& names) {
    std::string words;
    for (const std::string& name : names) words += " " + ShellQuote(name);
    Tmux("send-keys -t e2e" + words);
  }
  // Characters typed as they are.
  void Type(const std::string& text) { Tmux("send-keys -t e2e -l " + ShellQuote(text)); }
  void Resize(int columns, int rows) {
    Tmux("resize-window -t e2e -x " + std::to_string(columns) + " -y " + std::to_string(rows));
  }
  void Signal(int signal) {
    const pid_t pid = WaitForPid();
    if (pid > 0) kill(pid, signal);
  }

  PaneScreen Capture() { return PaneScreen::Parse(Tmux("capture-pane -p -e -N -t e2e").output); }
  std::string Format(const std::string& format) {
    std::string out = Tmux("display-message -p -t e2e " + ShellQuote(format)).output;
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }

  // Polls the screen until `ready` holds. On the deadline, a failure that
  // shows the last screen, and false.
  bool WaitFor(const std::function<bool(const PaneScreen&)>& ready, const std::string& what) {
    PaneScreen screen;
    if (PollUntil([&] { return ready(screen = Capture()); })) return true;
    ADD_FAILURE() << "timed out waiting for " << what << "; the screen:\n" << screen.Dump();
    return false;
  }
  bool WaitForText(const std::string& text) {
    return WaitFor([&](const PaneScreen& s) { return s.Contains(text); }, "\"" + text + "\"");
  }

  // Waits for the binary to end: its exit status, -1 after the deadline.
  int WaitForExit() {
    if (!WaitForFile("stty.after")) return -1;
    return std::stoi(ReadFileBytes(scratch_ + "/status"));
  }
  // How the run left the terminal, once it ended: the alternate screen, the
  // cursor, autowrap, and whether the termios modes are those it found.
  std::string TerminalState() {
    const bool same_modes =
        ReadFileBytes(scratch_ + "/stty.before") == ReadFileBytes(scratch_ + "/stty.after");
    return Format("alternate=#{alternate_on} cursor=#{cursor_flag} wrap=#{wrap_flag}") +
           (same_modes ? " modes=restored" : " modes=changed");
  }
  static constexpr std::string_view kRestored = "alternate=0 cursor=1 wrap=1 modes=restored";

 private:
  ShellResult Tmux(const std::string& arguments) { return RunShell(prefix_ + arguments + " 2>&1"); }

  // Polls until `done` holds or the deadline passes.
  bool PollUntil(const std::function<bool()>& done) const {
    const auto deadline = std::chrono::steady_clock::now() + kPaneDeadline;
    while (started_) {
      if (done()) return true;
      if (std::chrono::steady_clock::now() > deadline) break;
      usleep(static_cast<useconds_t>(kPanePoll.count() * 1000));
    }
    return false;
  }

  // A marker file of the wrapper script, complete once it ends in a newline.
  bool WaitForFile(const std::string& name) {
    const std::string path = scratch_ + "/" + name;
    if (PollUntil([&] {
          if (!FileExists(path)) return false;
          const std::string bytes = ReadFileBytes(path);
          return !bytes.empty() && bytes.back() == '\n';
        }))
      return true;
    ADD_FAILURE() << "timed out waiting for " << name << "; the screen:\n" << Capture().Dump();
    return false;
  }
  pid_t BinaryPid() const {
    const std::string path = scratch_ + "/doortally.pid";
    if (!FileExists(path)) return -1;
    const std::string bytes = ReadFileBytes(path);
    return bytes.empty() || bytes.back() != '\n' ? -1 : static_cast<pid_t>(std::stol(bytes));
  }
  pid_t WaitForPid() { return WaitForFile("doortally.pid") ? BinaryPid() : -1; }

  std::string scratch_;
  std::string board_;
  std::string socket_;
  std::string prefix_;
  bool started_ = false;
};

}  // namespace doortally::testing
