// The terminal device on POSIX: termios raw mode on the terminal of standard
// input and output, its size from TIOCGWINSZ, resizes from SIGWINCH, and
// reads that wait with pselect so that a break or a resize landing just
// before the wait still ends it.
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/terminal_device.h"
#include "console/write_all_posix.h"
#include "files/break_flag.h"
#include "files/run_error.h"

namespace doortally {
namespace {

volatile std::sig_atomic_t g_resized = 0;
void NoteResize(int) { g_resized = 1; }

// A terminal that speaks VT: both standard streams on a terminal whose TERM
// is set and not "dumb".
bool HaveTerminal() {
  const char* term = std::getenv("TERM");
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && term != nullptr &&
         *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// Raw mode and the resize handler from construction to destruction.
class PosixTerminalDevice : public TerminalDevice {
 public:
  PosixTerminalDevice() {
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
  ~PosixTerminalDevice() override {
    // After a break, or when a signal cuts the wait short, the modes come
    // back at once: a terminal nobody reads would never drain.
    if (BreakRequested() || tcsetattr(STDIN_FILENO, TCSADRAIN, &saved_) != 0) {
      tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    sigaction(SIGWINCH, &saved_winch_, nullptr);
  }
  PosixTerminalDevice(const PosixTerminalDevice&) = delete;
  PosixTerminalDevice& operator=(const PosixTerminalDevice&) = delete;

  std::optional<TerminalSize> Size() const override {
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) {
      return std::nullopt;
    }
    return TerminalSize{size.ws_col, size.ws_row};
  }

  bool TakeResize() override {
    if (!g_resized) return false;
    g_resized = 0;
    return true;
  }

  // The break and resize flags are tested with their signals blocked and
  // the wait unblocks them atomically, so a signal that lands just before
  // the wait still ends it.
  InputEvent Read(std::string& into, std::optional<std::chrono::milliseconds> timeout) override {
    sigset_t block;
    sigset_t previous;
    sigemptyset(&block);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&block, signal);
    const timespec wait{static_cast<time_t>(timeout ? timeout->count() / 1000 : 0),
                        static_cast<long>(timeout ? timeout->count() % 1000 * 1'000'000 : 0)};
    for (;;) {
      sigprocmask(SIG_BLOCK, &block, &previous);
      if (BreakRequested() || g_resized) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        ThrowIfBreakRequested();
        g_resized = 0;
        return InputEvent::kResized;
      }
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(STDIN_FILENO, &readable);
      const int ready = pselect(STDIN_FILENO + 1, &readable, nullptr, nullptr,
                                timeout ? &wait : nullptr, &previous);
      const int error = errno;
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      if (ready == 0) return InputEvent::kTimedOut;
      if (ready < 0) {
        if (error != EINTR) throw UserBreak{};  // standard input is no longer usable
        continue;
      }
      char bytes[256];
      const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
      if (got > 0) {
        into.append(bytes, static_cast<std::size_t>(got));
        return InputEvent::kBytes;
      }
      if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
        throw UserBreak{};  // end of input or hang-up: the terminal went away
      }
    }
  }

  bool Write(std::string_view bytes) override { return WriteAll(STDOUT_FILENO, bytes); }

 private:
  termios saved_{};
  struct sigaction saved_winch_ {};
};

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::Open(Charset /*charset*/) {
  // Checked before anything is written or waited for.
  if (!HaveTerminal()) Raise(kDriveNotReady);
  return std::make_unique<PosixTerminalDevice>();
}

}  // namespace doortally
