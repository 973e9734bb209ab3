// Where a renderer puts an output's bytes: straight into the buffered writer
// of the file that replaces the output, or into memory for an output made
// from another one's bytes (a web page of a bulletin). A plain branch, not a
// virtual call: the door bulletin asks for room a thousand times a play.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "files/buffered_writer.h"

namespace doortally {

class ByteSink {
 public:
  explicit ByteSink(BufferedWriter& file) : file_(&file) {}
  explicit ByteSink(std::string& memory) : memory_(&memory) {}

  // Room for `size` more bytes at the end, to be filled before the next call.
  std::span<char> Extend(std::size_t size) {
    if (file_ != nullptr) return file_->Extend(size);
    memory_->resize(memory_->size() + size);
    return std::span<char>(*memory_).last(size);
  }

 private:
  BufferedWriter* file_ = nullptr;
  std::string* memory_ = nullptr;
};

}  // namespace doortally
