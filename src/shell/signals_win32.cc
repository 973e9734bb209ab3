// The user break on Windows: the console's control handler, which the
// system runs on a thread of its own, for Ctrl-C and Ctrl-Break (when the
// console does not read them as keys), closing the window, logging off and
// shutting down. No alarm is needed: a write the break lands in is
// cancelled from that thread (write_all_win32.h), and the waits for a key
// look at the flag every few milliseconds.
#include <windows.h>

#include "console/write_all_win32.h"
#include "files/break_flag.h"
#include "shell/signals.h"

namespace doortally {
namespace {

// How long a write that a break landed in just before it blocked is left
// before it is cancelled once more (POSIX's alarm).
constexpr DWORD kSecondCancelMilliseconds = 1000;

BOOL WINAPI NoteBreak(DWORD event) {
  g_break_requested = 1;
  InterruptWriteUnderWay();
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    Sleep(kSecondCancelMilliseconds);
    InterruptWriteUnderWay();
    return TRUE;
  }
  // For a closing window, a logoff or a shutdown the process ends when this
  // returns: the run is given the time the system grants (about five
  // seconds) to stop where stopping tears nothing, and it ends the process
  // itself when it returns from main.
  for (;;) {
    Sleep(kSecondCancelMilliseconds);
    InterruptWriteUnderWay();
  }
}

}  // namespace

void InstallBreakHandlers() { SetConsoleCtrlHandler(NoteBreak, TRUE); }

}  // namespace doortally
