#include "files/line_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "files/break_flag.h"

namespace doortally {
namespace {

constexpr char kCtrlZ = 0x1A;

// The first CR or LF in [start, limit), or limit: memchr for each, since
// template lines run long and a byte-at-a-time scan costs most of a play.
const char* FindLineEnd(const char* start, const char* limit) {
  const auto size = static_cast<std::size_t>(limit - start);
  const void* lf = std::memchr(start, '\n', size);
  const char* end = lf ? static_cast<const char*>(lf) : limit;
  const void* cr = std::memchr(start, '\r', static_cast<std::size_t>(end - start));
  return cr ? static_cast<const char*>(cr) : end;
}

}  // namespace

LineReader::LineReader(File file)
    : file_(std::move(file)), block_(std::make_unique_for_overwrite<char[]>(kBlockSize)) {}

bool LineReader::Fill() {
  if (next_ < end_) return true;
  if (ended_) return false;
  // A line may run for gigabytes: a break is seen between blocks.
  ThrowIfBreakRequested();
  const std::size_t got = file_.Read(block_.get(), kBlockSize);
  next_ = 0;
  end_ = got;
  if (const void* stop = std::memchr(block_.get(), kCtrlZ, got)) {
    end_ = static_cast<std::size_t>(static_cast<const char*>(stop) - block_.get());
    ended_ = true;
  }
  if (got < kBlockSize) ended_ = true;
  return next_ < end_;
}

bool LineReader::AtEnd() { return !Fill(); }

std::string LineReader::ReadLine() {
  std::string line;
  ReadLineInto(line, std::numeric_limits<std::size_t>::max());
  return line;
}

LineReader::LineStart LineReader::ReadLineStart(std::size_t limit) {
  LineStart start;
  start.cut = ReadLineInto(start.text, limit);
  return start;
}

bool LineReader::ReadLineInto(std::string& line, std::size_t limit) {
  bool cut = false;
  while (Fill()) {
    const char* start = block_.get() + next_;
    const char* stop = FindLineEnd(start, block_.get() + end_);
    const auto length = static_cast<std::size_t>(stop - start);
    const std::size_t room = limit - std::min(limit, line.size());
    line.append(start, std::min(length, room));
    cut = cut || length > room;
    next_ = static_cast<std::size_t>(stop - block_.get());
    if (next_ == end_) continue;  // the line goes on in the next block
    const char ending = block_[next_++];
    if (ending == '\r' && Fill() && block_[next_] == '\n') ++next_;
    return cut;
  }
  return cut;
}

}  // namespace doortally
