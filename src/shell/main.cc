// doortally: the door list and bulletin keeper for BBS door games.
#include <span>

#include "console/console.h"
#include "shell/dispatch.h"
#include "shell/heap_tuning.h"
#include "shell/signals.h"

int main(int argc, char** argv) {
  doortally::TuneHeapForAShortRun();
  doortally::InstallBreakHandlers();
  doortally::ResetConsole();
  const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc - 1));
  return doortally::RunDoorTally(doortally::CommandWords(arguments));
}
