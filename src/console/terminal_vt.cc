// The terminal back end for xterm-class terminals: termios raw mode on the
// terminal of standard input and output, the alternate screen, frames from
// the VT writer and keys from the key decoder. Everything it changes on the
// terminal is given back when the object goes, also when an exception ends
// the run.
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/key_decoder.h"
#include "console/terminal.h"
#include "console/vt_writer.h"
#include "console/write_all.h"
#include "files/break_flag.h"
#include "files/run_error.h"

namespace doortally {
namespace {

volatile std::sig_atomic_t g_resized = 0;
void NoteResize(int) { g_resized = 1; }

// How long the rest of an escape sequence may take to arrive before a lone
// Esc is taken as the Esc key.
constexpr long kEscapeWaitNanoseconds = 25'000'000;

bool HaveTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr &&
         *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// Raw mode and the resize handler from construction to destruction, and the
// alternate screen from the first frame on: a run that fails before it draws
// (a door list that cannot be loaded) leaves the user's screen untouched.
// Throws only before it has changed anything.
class TerminalModeGuard {
 public:
  TerminalModeGuard() {
    if (tcgetattr(STDIN_FILENO, &saved_) != 0) Raise(kDriveNotReady);
    termios raw = saved_;
    // No echo, no line editing, no signals from keys (Ctrl-C is read as a
    // key and becomes the user break), no CR/LF or flow-control mapping.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &raw) != 0) Raise(kDriveNotReady);

    struct sigaction action {};
    action.sa_handler = NoteResize;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: the key wait returns and repaints.
    sigaction(SIGWINCH, &action, &saved_winch_);
    g_resized = 0;
  }
  ~TerminalModeGuard() {
    if (on_alternate_screen_) WriteAll(STDOUT_FILENO, kVtLeave);
    // After a break, or when a signal cuts the wait short, the modes come
    // back at once: a terminal nobody reads would never drain.
    if (BreakRequested() || tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_) != 0) {
      tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    sigaction(SIGWINCH, &saved_winch_, nullptr);
  }
  TerminalModeGuard(const TerminalModeGuard&) = delete;
  TerminalModeGuard& operator=(const TerminalModeGuard&) = delete;

  // Before the first bytes of a frame or of the notice.
  bool EnterAlternateScreen() {
    if (!on_alternate_screen_) on_alternate_screen_ = WriteAll(STDOUT_FILENO, kVtEnter);
    return on_alternate_screen_;
  }

 private:
  termios saved_{};
  struct sigaction saved_winch_ {};
  bool on_alternate_screen_ = false;
};

class VtTerminal : public Terminal {
 public:
  explicit VtTerminal(Charset charset) : charset_(charset), writer_(charset) { ReadSize(); }

  void Show(const ScreenBuffer& screen, int cursor_column, int cursor_row) override {
    screen_ = screen;
    cursor_column_ = cursor_column;
    cursor_row_ = cursor_row;
    have_frame_ = true;
    if (g_resized) TakeResize();
    Paint();
  }

  KeyStroke ReadKeystroke() override {
    ThrowIfBreakRequested();  // a TERM that came while a key was already buffered wins
    for (;;) {
      if (!input_.empty()) {
        DecodeResult decoded = DecodeKey(input_, true, charset_);
        if (decoded.status == DecodeStatus::kNeedMore) {
          if (WaitForInput(kEscapeWaitNanoseconds)) {
            ReadInput();
            continue;
          }
          decoded = DecodeKey(input_, false, charset_);
        }
        input_.erase(0, decoded.length);
        if (decoded.status != DecodeStatus::kKey) continue;
        if (decoded.key == kCtrlC) throw UserBreak{};
        // The notice is up: only the keys it names act, Ctrl-C above and Esc.
        if (TooSmall() && decoded.key != kKeyEsc) continue;
        return decoded.key;
      }
      WaitForInput(-1);
      ReadInput();
    }
  }

 private:
  bool TooSmall() const { return columns_ < kScreenColumns || rows_ < kScreenRows; }

  void ReadSize() {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
      columns_ = size.ws_col;
      rows_ = size.ws_row;
    } else {
      columns_ = kScreenColumns;  // a terminal that cannot tell is taken to be big enough
      rows_ = kScreenRows;
    }
  }

  // After a resize the terminal may have moved or dropped what it showed:
  // the next paint is a full one.
  void TakeResize() {
    g_resized = 0;
    ReadSize();
    writer_.Invalidate();
    notice_shown_ = false;
  }

  void Paint() {
    if (TooSmall()) {
      if (notice_shown_) return;
      Put(SmallTerminalNotice(columns_, rows_));
      notice_shown_ = true;
      writer_.Invalidate();
      return;
    }
    if (!have_frame_) return;
    frame_.clear();
    writer_.AppendFrame(frame_, screen_, cursor_column_, cursor_row_);
    if (!frame_.empty()) Put(frame_);
  }

  // A terminal that takes no output has gone away: the run ends as a break.
  void Put(std::string_view bytes) {
    if (!mode_.EnterAlternateScreen() || !WriteAll(STDOUT_FILENO, bytes)) throw UserBreak{};
  }

  // Waits until standard input has bytes (true) or the timeout passes
  // (false; a negative timeout waits for ever). The break and resize flags
  // are tested with their signals blocked and the wait unblocks them
  // atomically, so a signal that lands just before the wait still ends it.
  bool WaitForInput(long timeout_nanoseconds) {
    sigset_t block;
    sigset_t previous;
    sigemptyset(&block);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&block, signal);
    for (;;) {
      sigprocmask(SIG_BLOCK, &block, &previous);
      if (BreakRequested() || g_resized) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        ThrowIfBreakRequested();
        TakeResize();
        Paint();
        continue;
      }
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(STDIN_FILENO, &readable);
      timespec timeout{0, timeout_nanoseconds};
      const int ready = pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr,
                                timeout_nanoseconds < 0 ? nullptr : &timeout, &previous);
      const int error = errno;
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      if (ready > 0) return true;
      if (ready == 0) return false;
      if (error != EINTR) throw UserBreak{};  // standard input is no longer usable
    }
  }

  void ReadInput() {
    char bytes[256];
    const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
    if (got > 0) {
      input_.append(bytes, static_cast<std::size_t>(got));
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      throw UserBreak{};  // end of input or hang-up: the terminal went away
    }
  }

  TerminalModeGuard mode_;
  Charset charset_;
  VtWriter writer_;
  ScreenBuffer screen_{};  // the last frame given to Show, for repaints
  int cursor_column_ = 1;
  int cursor_row_ = 1;
  bool have_frame_ = false;  // Show has been called
  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  bool notice_shown_ = false;  // the small-terminal notice is on the terminal
  std::string input_;          // bytes read but not yet decoded
  std::string frame_;          // reused output buffer
};

}  // namespace

std::unique_ptr<Terminal> Terminal::Create(Charset charset) {
  // Checked before anything is written or waited for.
  if (!HaveTerminal()) Raise(kDriveNotReady);
  return std::make_unique<VtTerminal>(charset);
}

}  // namespace doortally
