// Writing a whole text to a descriptor that may be a pipe or a terminal
// nobody reads, on POSIX: under the standard streams (standard_streams.h)
// and the terminal device. A user break ends such a write as it ends every
// wait, so a run never outlives its INT, TERM or HUP in a write.
#pragma once

#include <csignal>
#include <string_view>

namespace doortally {

// Set while WriteAll runs. A break signal that lands then also starts an
// alarm (signals_posix.cc): a write that blocks just after the loop looked
// at the break flag is still interrupted.
extern volatile std::sig_atomic_t g_write_under_way;

// Writes all of `bytes` to `fd`, resuming after partial writes and after
// signals other than a user break. False when the far end takes no more
// (closed, hung up) or a user break came: a write that a break interrupts is
// given up, and what is written after a break (the exit report, the
// terminal's restore) goes out as long as the reader takes some of it in
// every tick of a tenth of a second, and is dropped once it takes none.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace doortally
