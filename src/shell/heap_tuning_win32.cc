// The heap's set-up on Windows: nothing; the process heap needs no tuning for a short run.
#include "shell/heap_tuning.h"

namespace doortally {

void TuneHeapForAShortRun() {}

}  // namespace doortally
