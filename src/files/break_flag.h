// The user-break flag. Signal handlers only set it; the run acts on it at the
// points where stopping tears nothing (between records, between lines, while
// waiting for a lock or a key), by throwing UserBreak.
#pragma once

#include <csignal>

namespace doortally {

extern volatile std::sig_atomic_t g_break_requested;

inline bool BreakRequested() { return g_break_requested != 0; }
void ThrowIfBreakRequested();

}  // namespace doortally
