// The user break on POSIX: INT, TERM and HUP through sigaction, and the
// alarm that interrupts a write a break lands in.
#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "console/write_all_posix.h"
#include "files/break_flag.h"
#include "shell/signals.h"

namespace doortally {
namespace {

void NoteBreak(int) {
  g_break_requested = 1;
  // A break that lands between the writer's look at the flag and its
  // write would leave that write blocked on a reader that never reads: the
  // alarm interrupts it, and the writer then sees the flag.
  if (g_write_under_way) alarm(1);
}

void NoteAlarm(int) {}

}  // namespace

void InstallBreakHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteBreak;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for a lock or a key, or a write to a reader that
  // does not read, returns, and sees the flag.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  // The alarm that a break starts only interrupts what it lands in.
  action.sa_handler = NoteAlarm;
  sigaction(SIGALRM, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
  // A closed standard output makes the exit report's write fail quietly
  // instead of killing the run with a status of its own.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace doortally
