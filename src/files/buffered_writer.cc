/*
 * Bytes gather in the buffer and reach the file when the next piece would not fit, so the caller
 * must end with a Flush.
 */
#include "files/buffered_writer.h"

namespace doortally {

std::span<char> BufferedWriter::Extend(std::size_t size) {
  if (size_ + size > capacity_) {
    Flush();
    if (size > capacity_) {
      buffer_ = std::make_unique_for_overwrite<char[]>(size);
      capacity_ = size;
    }
  }
  const std::span<char> room(buffer_.get() + size_, size);
  size_ += size;
  return room;
}

void BufferedWriter::Flush() {
  if (size_ == 0) return;
  file_.Write(buffer_.get(), size_);
  size_ = 0;
}

}  // namespace doortally
