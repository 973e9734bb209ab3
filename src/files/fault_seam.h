// A seam for fault tests: armed, it makes the N-th system call of the file
// layer fail with an errno of the test's choosing, as a failing disk would,
// so every failure path of a batch can be walked in turn. It is never armed
// outside tests, where it costs one comparison per call.
#pragma once

#include <cerrno>

namespace doortally {

struct FaultSeam {
  long fail_at = 0;  // the call to fail, counting from 1; 0: none
  long calls = 0;    // file-layer system calls made since arming
  int error = EIO;   // the errno the failed call reports
};

FaultSeam& Faults();
inline void ArmFault(long fail_at, int error = EIO) { Faults() = {fail_at, 0, error}; }

// Counts one call; true (with errno set) when this is the one to fail.
bool FaultDue();

}  // namespace doortally
