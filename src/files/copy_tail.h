// Copying the end of one file into another without holding it in memory: the
// door list's bytes past its records are kept whatever their size when the
// editor moves a new list into place.
#pragma once

#include <cstdint>

#include "files/file.h"

namespace doortally {

// Copies the bytes of `from` from `offset` to its end into `to` at the same
// offsets, and gives `to` the length of `from`. The kernel copies where it can
// (copy_file_range), a fixed buffer elsewhere; only the stretches that hold
// data are copied, so a hole stays a hole. A break is seen between chunks.
void CopyTail(const File& from, std::uint64_t offset, const File& to);

}  // namespace doortally
