// Sequential output in large writes: a bulletin of a thousand lines goes out
// in a few system calls. The caller writes straight into the buffer; a piece
// longer than the whole buffer grows it.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

#include "files/file.h"

namespace doortally {

class BufferedWriter {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  explicit BufferedWriter(const File& file)
      : file_(file), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  // Room for `size` more bytes at the end of the buffer, for the caller to
  // fill in place before its next call: the output is made right there.
  std::span<char> Extend(std::size_t size);
  // Sends what is buffered; the first failure is final and raised.
  void Flush();

 private:
  const File& file_;
  std::unique_ptr<char[]> buffer_;  // capacity_ bytes, the first size_ of them in use
  std::size_t capacity_ = kBufferSize;
  std::size_t size_ = 0;
};

}  // namespace doortally
