// Where a renderer puts an output's bytes: straight into the buffered writer
// of the file that replaces the output, or into memory for an output made
// from another one's bytes (a web page of a bulletin).
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "files/buffered_writer.h"
#include "files/file.h"

namespace doortally {

class ByteSink {
 public:
  // Room for `size` more bytes at the end, to be filled before the next call.
  virtual std::span<char> Extend(std::size_t size) = 0;

 protected:
  ~ByteSink() = default;
};

class FileSink final : public ByteSink {
 public:
  explicit FileSink(const File& file) : writer_(file) {}
  std::span<char> Extend(std::size_t size) override { return writer_.Extend(size); }
  void Flush() { writer_.Flush(); }

 private:
  BufferedWriter writer_;
};

class MemorySink final : public ByteSink {
 public:
  std::span<char> Extend(std::size_t size) override {
    bytes_.resize(bytes_.size() + size);
    return std::span<char>(bytes_).last(size);
  }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

}  // namespace doortally
