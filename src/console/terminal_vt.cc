// The terminal back end for xterm-class terminals: the alternate screen,
// frames from the VT writer and keys from the key decoder, on the platform's
// terminal device (terminal_device.h), which holds the raw mode. Everything
// it changes on the terminal is given back when the object goes, also when
// an exception ends the run.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "console/key_decoder.h"
#include "console/terminal.h"
#include "console/terminal_device.h"
#include "console/vt_writer.h"
#include "files/break_flag.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// How long the rest of an escape sequence may take to arrive before a lone
// Esc is taken as the Esc key.
constexpr std::chrono::milliseconds kEscapeWait{25};

// The alternate screen is entered with the first frame: a run that fails
// before it draws (a door list that cannot be loaded) leaves the user's
// screen untouched.
class VtTerminal : public Terminal {
 public:
  VtTerminal(std::unique_ptr<TerminalDevice> device, Charset charset)
      : device_(std::move(device)), charset_(charset), writer_(charset) {
    ReadSize();
  }
  // The device, a member, gives the modes back after this.
  ~VtTerminal() override {
    if (on_alternate_screen_) device_->Write(kVtLeave);
  }
  VtTerminal(const VtTerminal&) = delete;
  VtTerminal& operator=(const VtTerminal&) = delete;

  void Show(const ScreenBuffer& screen, int cursor_column, int cursor_row) override {
    screen_ = screen;
    cursor_column_ = cursor_column;
    cursor_row_ = cursor_row;
    have_frame_ = true;
    if (device_->TakeResize()) ApplyResize();
    Paint();
  }

  KeyStroke ReadKeystroke() override {
    ThrowIfBreakRequested();  // a TERM that came while a key was already buffered wins
    for (;;) {
      if (!input_.empty()) {
        DecodeResult decoded = DecodeKey(input_, true, charset_);
        if (decoded.status == DecodeStatus::kNeedMore) {
          if (ReadInput(kEscapeWait)) continue;
          decoded = DecodeKey(input_, false, charset_);
        }
        input_.erase(0, decoded.length);
        if (decoded.status != DecodeStatus::kKey) continue;
        if (decoded.key == kCtrlC) throw UserBreak{};
        // The notice is up: only the keys it names act, Ctrl-C above and Esc.
        if (TooSmall() && decoded.key != kKeyEsc) continue;
        return decoded.key;
      }
      ReadInput(std::nullopt);
    }
  }

 private:
  bool TooSmall() const { return columns_ < kScreenColumns || rows_ < kScreenRows; }

  void ReadSize() {
    // A terminal that cannot tell is taken to be big enough.
    const TerminalSize size = device_->Size().value_or(TerminalSize{kScreenColumns, kScreenRows});
    columns_ = size.columns;
    rows_ = size.rows;
  }

  // After a resize the terminal may have moved or dropped what it showed:
  // the next paint is a full one.
  void ApplyResize() {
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
    if (!on_alternate_screen_) on_alternate_screen_ = device_->Write(kVtEnter);
    if (!on_alternate_screen_ || !device_->Write(bytes)) throw UserBreak{};
  }

  // Reads more input into input_ (true) or lets `timeout` pass (false); a
  // resize meanwhile is painted and the wait goes on.
  bool ReadInput(std::optional<std::chrono::milliseconds> timeout) {
    for (;;) {
      switch (device_->Read(input_, timeout)) {
        case InputEvent::kBytes:
          return true;
        case InputEvent::kTimedOut:
          return false;
        case InputEvent::kResized:
          ApplyResize();
          Paint();
          break;
      }
    }
  }

  std::unique_ptr<TerminalDevice> device_;
  bool on_alternate_screen_ = false;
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
  return std::make_unique<VtTerminal>(TerminalDevice::Open(charset), charset);
}

}  // namespace doortally
