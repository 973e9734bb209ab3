// doortally: the door list and bulletin keeper for BBS door games.
#include <span>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "console/console.h"
#include "shell/dispatch.h"
#include "shell/signals.h"

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A run is short and needs well under a megabyte: the heap grows once and
  // is never given back piecemeal, which saves a play several system calls.
  mallopt(M_TOP_PAD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
  doortally::InstallBreakHandlers();
  doortally::ResetConsole();
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  return doortally::RunDoorTally(doortally::CommandWords(arguments));
}
