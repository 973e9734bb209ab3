/*
 * Appends 64 KiB blocks until a short one marks the end; a file of exactly 64 KiB takes a second,
 * empty read.
 */
#include "files/whole_file.h"

#include "files/break_flag.h"

namespace doortally {

std::string ReadWholeFile(File file) {
  std::string text;
  char block[64 * 1024];
  for (;;) {
    ThrowIfBreakRequested();
    const std::size_t got = file.Read(block, sizeof block);
    text.append(block, got);
    if (got < sizeof block) break;
  }
  file.Close();
  return text;
}

}  // namespace doortally
