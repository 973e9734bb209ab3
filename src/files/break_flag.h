// The user-break flag. Signal handlers only set it; the run acts on it at the
// points where stopping tears nothing (between records, between lines, while
// waiting for a lock or a key), by throwing UserBreak.
#pragma once

#include <atomic>

namespace doortally {

// Lock-free, so that a signal handler may set it, and atomic, so that a
// handler on another thread (as a console's break handler runs) may too.
extern std::atomic<int> g_break_requested;
static_assert(std::atomic<int>::is_always_lock_free);

inline bool BreakRequested() { return g_break_requested != 0; }
void ThrowIfBreakRequested();

}  // namespace doortally
