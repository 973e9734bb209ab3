#include "shell/signals.h"

#include <csignal>
#include <initializer_list>

#include "files/break_flag.h"

namespace doortally {
namespace {

void NoteBreak(int) { g_break_requested = 1; }

}  // namespace

void InstallBreakHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteBreak;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a wait for a lock or a key returns, and sees the flag.
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
  // A closed standard output makes the exit report's write fail quietly
  // instead of killing the run with a status of its own.
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace doortally
