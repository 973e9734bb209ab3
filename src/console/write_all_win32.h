// Writing a whole text to a handle that may be a pipe or a console nobody
// reads (a paused selection blocks its writes), on Windows: under the
// standard streams and the terminal device. As on POSIX
// (write_all_posix.h), a user break ends such a write: the console's break
// handler runs on a thread of its own and cancels the blocked write.
#pragma once

#include <string_view>

namespace doortally {

// Writes all of `bytes` to `handle`, resuming after partial writes. False
// when the far end takes no more or a user break cut the write; what is
// written after a break goes out as long as the reader takes some of it in
// every tick of a tenth of a second.
// `handle` is a HANDLE, which windows.h makes a void*: so this header needs
// no system header.
bool WriteAll(void* handle, std::string_view bytes);

// For the break handler (signals_win32.cc): cancels the write under way, if
// any, so that its loop sees the break flag.
void InterruptWriteUnderWay();

}  // namespace doortally
