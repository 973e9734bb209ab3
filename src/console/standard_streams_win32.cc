// The standard streams on Windows: the process's output and error handles.
// A console counts as a terminal only where it takes VT sequences (Windows
// 10 and later), which the exit report draws with; each write to a console
// turns its VT processing on for the write, as the terminal device does.
#include <windows.h>

#include "console/standard_streams.h"
#include "console/write_all_win32.h"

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

bool WriteToStream(StandardStream stream, std::string_view bytes) {
  const HANDLE handle = HandleOf(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const VtOutputMode vt(handle);
  return WriteAll(handle, bytes);
}

}  // namespace doortally
