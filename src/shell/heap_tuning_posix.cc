// The heap's set-up on POSIX: glibc's malloc takes a larger top pad and trim
// threshold, which saves a play several system calls; other C libraries are
// left as they are.
#include "shell/heap_tuning.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc's
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace doortally {

void TuneHeapForAShortRun() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);
#endif
}

}  // namespace doortally
