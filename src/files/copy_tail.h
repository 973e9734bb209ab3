// Copying the end of one file into another without holding it in memory: the
// door list's bytes past its records are kept whatever their size when the
// editor moves a new list into place, and a trimmed history keeps its
// newer lines.
#pragma once

#include <cstdint>

#include "files/file.h"

namespace doortally {

// Copies the bytes of `from` from `offset` to its end into `to` from
// `to_offset` on, and gives `to` the length at which they end there. The
// kernel copies where it can (copy_file_range), a fixed buffer elsewhere;
// only the stretches that hold data are copied, so a hole stays a hole. A
// break is seen between chunks.
void CopyTail(const File& from, std::uint64_t offset, const File& to, std::uint64_t to_offset);
// The same at the same offsets: `to` gets the length of `from`.
inline void CopyTail(const File& from, std::uint64_t offset, const File& to) {
  CopyTail(from, offset, to, offset);
}

}  // namespace doortally
