// The write loop that the POSIX and the Windows WriteAll share, driven by
// scripted write calls: what is resumed, what a break ends, and the tick's
// rule after a break.
#include "console/write_all_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/break_flag.h"

namespace doortally {
namespace {

int g_ticks_started = 0;
struct CountedTick {
  CountedTick() { ++g_ticks_started; }
};

// One scripted write call: the bytes it takes, what it comes to, and
// whether a break lands during it.
struct Call {
  std::size_t takes;
  WriteOutcome outcome;
  bool break_lands = false;
};

struct LoopRun {
  bool finished;
  std::string written;
  int ticks;
};

// Writes "0123456789" through `calls`; the break flag starts as `broken`.
LoopRun Drive(const std::vector<Call>& calls, bool broken) {
  g_break_requested = broken ? 1 : 0;
  g_ticks_started = 0;
  std::string written;
  std::size_t next = 0;
  const bool finished = WriteAllBytes<CountedTick>("0123456789", [&](std::string_view left) {
    const Call call = next < calls.size() ? calls[next++] : Call{left.size(), WriteOutcome::kWrote};
    if (call.break_lands) g_break_requested = 1;
    written += left.substr(0, call.takes);
    return WriteStep{call.takes, call.outcome};
  });
  g_break_requested = 0;
  return {finished, written, g_ticks_started};
}

TEST(WriteAllLoopTest, ScriptedWrites) {
  using enum WriteOutcome;
  const struct {
    const char* what;
    std::vector<Call> calls;
    bool broken;
    LoopRun want;
  } kCases[] = {
      {"partial writes and interruptions without a break are resumed",
       {{3, kWrote}, {0, kInterrupted}, {2, kInterrupted}, {0, kWrote}},
       false,
       {true, "0123456789", 0}},
      {"a reader that is gone ends the write",
       {{4, kWrote}, {0, kGone}},
       false,
       {false, "0123", 0}},
      {"a break that cuts a write ends it at once",
       {{2, kWrote}, {1, kInterrupted, true}},
       false,
       {false, "012", 0}},
      {"after a break, a reader that takes some every tick gets everything",
       {{2, kInterrupted}, {3, kInterrupted}, {0, kWrote}, {1, kInterrupted}},
       true,
       {true, "0123456789", 1}},
      {"after a break, a tick with nothing taken ends the write",
       {{4, kInterrupted}, {0, kInterrupted}},
       true,
       {false, "0123", 1}},
  };
  for (const auto& c : kCases) {
    const LoopRun run = Drive(c.calls, c.broken);
    EXPECT_EQ(run.finished, c.want.finished) << c.what;
    EXPECT_EQ(run.written, c.want.written) << c.what;
    EXPECT_EQ(run.ticks, c.want.ticks) << c.what;
  }
}

}  // namespace
}  // namespace doortally
