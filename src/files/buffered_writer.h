// Sequential output in large writes: a bulletin of a thousand lines goes out
// in a few system calls.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "files/file.h"

namespace doortally {

class BufferedWriter {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  explicit BufferedWriter(const File& file) : file_(file) { buffer_.reserve(kBufferSize); }
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  void Write(std::string_view bytes);
  // Sends what is buffered; the first failure is final and raised.
  void Flush();

 private:
  const File& file_;
  std::vector<char> buffer_;
};

}  // namespace doortally
