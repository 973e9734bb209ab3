// The standard streams on Windows: the process's output and error handles.
// A console counts as a terminal only where it takes VT sequences (Windows
// 10 and later), which the exit report draws with; each write to a console
// turns its VT processing on for the write, as the terminal device does.
#include <windows.h>

#include <optional>

#include "console/standard_streams.h"
#include "console/write_all_win32.h"
#include "files/break_flag.h"
#include "files/system_error.h"

namespace doortally {
namespace {

HANDLE HandleOf(StandardStream stream) {
  return GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// A console's output mode with VT processing on, restored when it goes.
class VtOutputMode {
 public:
  explicit VtOutputMode(HANDLE handle) : handle_(handle) {
    if (GetFileType(handle) != FILE_TYPE_CHAR || !GetConsoleMode(handle, &saved_)) return;
    console_ = true;
    const DWORD vt = saved_ | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
    changed_ = vt != saved_ && SetConsoleMode(handle, vt);
    takes_vt_ = vt == saved_ || changed_;
  }
  ~VtOutputMode() {
    if (changed_) SetConsoleMode(handle_, saved_);
  }
  VtOutputMode(const VtOutputMode&) = delete;
  VtOutputMode& operator=(const VtOutputMode&) = delete;

  bool TakesVt() const { return console_ && takes_vt_; }

 private:
  HANDLE handle_;
  DWORD saved_ = 0;
  bool console_ = false;
  bool changed_ = false;
  bool takes_vt_ = false;
};

}  // namespace

bool IsTerminal(StandardStream stream) { return VtOutputMode(HandleOf(stream)).TakesVt(); }

std::optional<int> TerminalColumns(StandardStream stream) {
  const HANDLE handle = HandleOf(stream);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (GetFileType(handle) != FILE_TYPE_CHAR || !GetConsoleScreenBufferInfo(handle, &info)) {
    return std::nullopt;
  }
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  if (columns <= 0) return std::nullopt;
  return columns;
}

bool WriteToStream(StandardStream stream, std::string_view bytes) {
  const HANDLE handle = HandleOf(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const VtOutputMode vt(handle);
  return WriteAll(handle, bytes);
}

void WriteResultToStream(StandardStream stream, std::string_view bytes) {
  const HANDLE handle = HandleOf(stream);
  DWORD error = ERROR_INVALID_HANDLE;
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
    const VtOutputMode vt(handle);
    if (WriteAll(handle, bytes)) return;
    error = GetLastError();  // before the mode's restore can change it
  }
  ThrowIfBreakRequested();
  SetLastError(error);
  RaiseSystemError(FileOp::kWrite,
                   stream == StandardStream::kOutput ? "standard output" : "standard error");
}

}  // namespace doortally
