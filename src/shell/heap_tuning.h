// How the run's heap is set up before anything is allocated. A run is short
// and needs well under a megabyte, so where the allocator can be told, the
// heap grows once and is never given back piecemeal.
#pragma once

namespace doortally {

void TuneHeapForAShortRun();

}  // namespace doortally
