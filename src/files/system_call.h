// How the file layer makes a system call. The fault seam may fail it first,
// and a call that a signal interrupted (EINTR) is simply made again, so that
// no signal but a break ever fails a run.
#pragma once

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "files/break_flag.h"
#include "files/fault_seam.h"

namespace doortally {

enum class OnBreak {
  kEnd,     // a break between tries ends the run (UserBreak)
  kFinish,  // the call is finished first: a record is never left half-written
};

// `call` returns a number, negative with errno set when it failed; so does
// RetryInterrupted, after the last try. The one loop for EINTR in the layer.
template <typename Call>
auto RetryInterrupted(Call call, OnBreak on_break = OnBreak::kEnd) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
    if (on_break == OnBreak::kEnd) ThrowIfBreakRequested();
  }
}

// The same, with the fault seam first: every call whose failure fails the
// run goes through it. Only a probe whose failure merely picks another way
// (path_walk.cc's one-call open of a folder) calls RetryInterrupted alone.
template <typename Call>
auto SystemCall(Call call, OnBreak on_break = OnBreak::kEnd) -> decltype(call()) {
  return RetryInterrupted([&] { return FaultDue() ? decltype(call())(-1) : call(); }, on_break);
}

// open(2) as the file layer makes it: close-on-exec, so no door that a run
// starts inherits the descriptor.
inline int OpenRetrying(const std::string& path, int flags, mode_t mode) {
  return SystemCall([&] { return open(path.c_str(), flags | O_CLOEXEC, mode); });
}

}  // namespace doortally
