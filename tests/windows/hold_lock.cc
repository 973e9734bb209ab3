// For .ci/windows: holds the exclusive lock of a lock file, as a run in its
// batch does, for a number of seconds, so the Windows runs are seen to wait
// for another process's LockFileEx lock and to give up after the wait.
//
//   doortally_hold_lock.exe LOCK_FILE SECONDS
//
// It says "held" on standard output once the lock is had.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "files/file.h"
#include "files/run_error.h"

int main(int argc, char** argv) {
  using namespace doortally;
  if (argc != 3) {
    std::fputs("usage: doortally_hold_lock LOCK_FILE SECONDS\n", stderr);
    return 2;
  }
  try {
    const File lock = File::Open(argv[1], Access::kReadWrite);
    lock.Lock(LockMode::kExclusive);
    std::puts("held");
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[2])));
  } catch (const RunError& error) {
    std::fprintf(stderr, "doortally_hold_lock: error %d\n", error.code);
    return 1;
  }
  return 0;
}
