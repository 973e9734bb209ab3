// The terminal device on Windows: the console of standard input and output
// in its virtual-terminal modes, so that the VT writer's frames and the key
// decoder's sequences are the same as on POSIX (a key that a console sends
// without its sequence gets one, console_key_events.h). Its size comes from
// the screen buffer's window, resizes from the input's buffer-size events
// and from the size itself, looked at in every tick of a wait; reads wait on
// the input handle in ticks, so a break that the control handler notes on
// its own thread ends the wait. The modes and the code page come back on every
// exit.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "console/console_key_events.h"
#include "console/terminal_device.h"
#include "console/write_all_win32.h"
#include "files/break_flag.h"
#include "files/run_error.h"

namespace doortally {
namespace {

// How often a wait for input looks at the break flag and the size.
constexpr std::chrono::milliseconds kTick{50};

bool IsConsole(HANDLE handle, DWORD& mode) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
         GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) != 0;
}

UINT CodePageOf(Charset charset) { return charset == Charset::kCp437 ? 437 : CP_UTF8; }

class ConsoleDevice : public TerminalDevice {
 public:
  ConsoleDevice(HANDLE input, DWORD input_mode, HANDLE output, DWORD output_mode, Charset charset)
      : input_(input),
        output_(output),
        saved_input_mode_(input_mode),
        saved_output_mode_(output_mode),
        saved_output_code_page_(GetConsoleOutputCP()),
        characters_(charset) {
    // Output: VT sequences acted on, and a line feed that only moves down,
    // as a POSIX terminal without output processing has it.
    const DWORD vt_output = output_mode | ENABLE_PROCESSED_OUTPUT |
                            ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
    // Input: keys as VT sequences, no line editing, no echo, Ctrl-C read as
    // a key (the user break, as on POSIX), resizes as events, no mouse.
    const DWORD raw_input =
        (input_mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                          ENABLE_PROCESSED_INPUT | ENABLE_MOUSE_INPUT)) |
        ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_WINDOW_INPUT;
    // A console that takes no VT (before Windows 10) is no terminal for the
    // editor: whatever was set is given back before the error.
    // Keys are read as UTF-16 and made the charset's bytes here, so only
    // the output's code page is set.
    if (!SetConsoleMode(output_, vt_output) || !SetConsoleMode(input_, raw_input) ||
        !SetConsoleOutputCP(CodePageOf(charset))) {
      Restore();
      Raise(kDriveNotReady);
    }
    last_size_ = Size();
  }
  ~ConsoleDevice() override { Restore(); }
  ConsoleDevice(const ConsoleDevice&) = delete;
  ConsoleDevice& operator=(const ConsoleDevice&) = delete;

  std::optional<TerminalSize> Size() const override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return std::nullopt;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    const int rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (columns <= 0 || rows <= 0) return std::nullopt;
    return TerminalSize{columns, rows};
  }

  bool TakeResize() override {
    NoteSizeChange();
    return std::exchange(resized_, false);
  }

  InputEvent Read(std::string& into, std::optional<std::chrono::milliseconds> timeout) override {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
      ThrowIfBreakRequested();
      if (TakeResize()) return InputEvent::kResized;
      std::chrono::milliseconds wait = kTick;
      if (timeout) {
        const auto left = *timeout - std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start);
        if (left <= std::chrono::milliseconds::zero()) return InputEvent::kTimedOut;
        wait = std::min(wait, left);
      }
      const DWORD waited = WaitForSingleObject(input_, static_cast<DWORD>(wait.count()));
      if (waited == WAIT_TIMEOUT) continue;
      if (waited != WAIT_OBJECT_0) throw UserBreak{};  // the console went away
      if (ReadRecords(into)) return InputEvent::kBytes;
    }
  }

  bool Write(std::string_view bytes) override { return WriteAll(output_, bytes); }

 private:
  // Reads the input records that are there; true when keys gave bytes. A
  // resize among them is noted for the next look.
  bool ReadRecords(std::string& into) {
    INPUT_RECORD records[64];
    DWORD got = 0;
    if (!ReadConsoleInputW(input_, records, 64, &got)) throw UserBreak{};
    const std::size_t before = into.size();
    for (DWORD index = 0; index < got; ++index) {
      const INPUT_RECORD& record = records[index];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        resized_ = true;
      } else if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        for (WORD count = 0; count < std::max<WORD>(key.wRepeatCount, 1); ++count) {
          if (key.uChar.UnicodeChar != 0) {
            characters_.Append(key.uChar.UnicodeChar, into);
          } else {
            into += VtSequenceOfConsoleKey(key.wVirtualKeyCode);
          }
        }
      }
    }
    return into.size() > before;
  }

  void NoteSizeChange() {
    const std::optional<TerminalSize> size = Size();
    if (!size) return;
    if (last_size_ && (size->columns != last_size_->columns || size->rows != last_size_->rows)) {
      resized_ = true;
    }
    last_size_ = size;
  }

  void Restore() {
    SetConsoleMode(input_, saved_input_mode_);
    SetConsoleMode(output_, saved_output_mode_);
    SetConsoleOutputCP(saved_output_code_page_);
  }

  HANDLE input_;
  HANDLE output_;
  DWORD saved_input_mode_;
  DWORD saved_output_mode_;
  UINT saved_output_code_page_;
  std::optional<TerminalSize> last_size_;
  bool resized_ = false;
  KeyCharacters characters_;
};

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::Open(Charset charset) {
  // Checked before anything is written or waited for.
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD input_mode = 0;
  DWORD output_mode = 0;
  if (!IsConsole(input, input_mode) || !IsConsole(output, output_mode)) Raise(kDriveNotReady);
  return std::make_unique<ConsoleDevice>(input, input_mode, output, output_mode, charset);
}

}  // namespace doortally
