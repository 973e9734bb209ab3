// The standard streams on POSIX: descriptors 1 and 2.
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/standard_streams.h"
#include "console/write_all_posix.h"
#include "files/break_flag.h"
#include "files/system_error.h"

namespace doortally {
namespace {

int Descriptor(StandardStream stream) {
  return stream == StandardStream::kOutput ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

bool IsTerminal(StandardStream stream) { return isatty(Descriptor(stream)) == 1; }

std::optional<int> TerminalColumns(StandardStream stream) {
  winsize size{};
  if (ioctl(Descriptor(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return std::nullopt;
  return int{size.ws_col};
}

bool WriteToStream(StandardStream stream, std::string_view bytes) {
  return WriteAll(Descriptor(stream), bytes);
}

void WriteResultToStream(StandardStream stream, std::string_view bytes) {
  if (WriteAll(Descriptor(stream), bytes)) return;
  ThrowIfBreakRequested();
  // The write's errno is still there: a break would have been thrown above.
  RaiseSystemError(FileOp::kWrite,
                   stream == StandardStream::kOutput ? "/dev/stdout" : "/dev/stderr");
}

}  // namespace doortally
