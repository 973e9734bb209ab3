// The loop under WriteAll that is the same on every platform
// (write_all_posix.cc, write_all_win32.cc): writes resumed after partial
// writes and after interruptions other than a user break; a write that a
// break interrupts given up; after a break, the text still sent as long as
// the reader takes some of it in every tick of the platform's break tick.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "files/break_flag.h"

namespace doortally {

// What one write call came to.
enum class WriteOutcome {
  kWrote,        // it took bytes, or is to be made again at once
  kGone,         // the far end takes no more
  kInterrupted,  // a signal, a cancel or a tick cut it short
};

struct WriteStep {
  std::size_t written;  // bytes taken, also by a write cut short
  WriteOutcome outcome;
};

// `write_once(bytes)` makes one write call of `bytes`; a `BreakTick` made
// at the first write after a break interrupts a blocked write every tick
// until it is destroyed.
template <typename BreakTick, typename WriteOnce>
bool WriteAllBytes(std::string_view bytes, WriteOnce write_once) {
  std::optional<BreakTick> tick;
  std::size_t left_at_tick = 0;  // what was still to write at the last tick
  while (!bytes.empty()) {
    if (BreakRequested() && !tick) {
      tick.emplace();
      left_at_tick = bytes.size();
    }
    const WriteStep step = write_once(bytes);
    bytes.remove_prefix(step.written);
    if (step.outcome == WriteOutcome::kWrote) continue;
    if (step.outcome == WriteOutcome::kGone) return false;
    if (!BreakRequested()) continue;
    // A break that cut this write ends it at once; after a break, a reader
    // that took nothing for a whole tick is not waited for any longer.
    if (!tick || bytes.size() == left_at_tick) return false;
    left_at_tick = bytes.size();
  }
  return true;
}

}  // namespace doortally
