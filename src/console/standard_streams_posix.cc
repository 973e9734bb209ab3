// The standard streams on POSIX: descriptors 1 and 2.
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

bool WriteToStream(StandardStream stream, std::string_view bytes) {
  return WriteAll(Descriptor(stream), bytes);
}

}  // namespace doortally
