// The standard streams on POSIX: descriptors 1 and 2.
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/standard_streams.h"
#include "console/write_all_posix.h"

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

}  // namespace doortally
