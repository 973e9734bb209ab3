#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include "files/copy_tail.h"
#include "files/file_posix.h"
#include "files/run_error.h"
#include "files/system_call.h"
#include "files/system_error.h"

namespace doortally {
namespace {

// At most this much per call, so a break is seen within a chunk's time.
constexpr std::uint64_t kChunk = 8u << 20;
constexpr std::size_t kBufferSize = 64u << 10;

struct Stretch {
  std::uint64_t start;
  std::uint64_t end;
};

// The next stretch of data at or after `at` and before `end`; nothing when
// only a hole is left. Where the file system cannot tell holes, it is all data.
std::optional<Stretch> NextData(const File& file, std::uint64_t at, std::uint64_t end) {
#if defined(SEEK_DATA) && defined(SEEK_HOLE)
  const int fd = DescriptorOf(file);
  const off_t data = SystemCall([&] { return lseek(fd, static_cast<off_t>(at), SEEK_DATA); });
  if (data < 0) {
    if (errno == ENXIO) return std::nullopt;
    if (errno != EINVAL && errno != EOPNOTSUPP) RaiseSystemError(FileOp::kRead, file.path());
    return Stretch{at, end};
  }
  if (static_cast<std::uint64_t>(data) >= end) return std::nullopt;
  const off_t hole = SystemCall([&] { return lseek(fd, data, SEEK_HOLE); });
  if (hole < 0) RaiseSystemError(FileOp::kRead, file.path());
  return Stretch{static_cast<std::uint64_t>(data), std::min(static_cast<std::uint64_t>(hole), end)};
#else
  (void)file;
  return Stretch{at, end};
#endif
}

class TailCopier {
 public:
  // Bytes of `from` at `at` go to `to` at `at` - `back`.
  TailCopier(const File& from, const File& to, std::uint64_t back)
      : from_(from), to_(to), back_(back) {}

  // Copies the first bytes of [at, end): how many, 0 when `from` has ended.
  std::uint64_t CopySome(std::uint64_t at, std::uint64_t end) {
    const std::uint64_t want = std::min(end - at, kChunk);
#if defined(__linux__)
    if (in_kernel_) {
      auto in = static_cast<off_t>(at);
      auto out = static_cast<off_t>(at - back_);
      for (;;) {
        const ssize_t done = SystemCall([&] {
          return copy_file_range(DescriptorOf(from_), &in, DescriptorOf(to_), &out,
                                 static_cast<std::size_t>(want), 0);
        });
        if (done > 0) return static_cast<std::uint64_t>(done);
        // Some file systems give 0 for "cannot": the read below tells.
        if (done == 0) break;
        // These say the kernel will not copy between these two files.
        if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL) {
          RaiseSystemError(FileOp::kWrite, to_.path());
        }
        break;
      }
      in_kernel_ = false;
    }
#endif
    if (buffer_.empty()) buffer_.resize(kBufferSize);
    const std::size_t got =
        from_.ReadAt(at, buffer_.data(),
                     static_cast<std::size_t>(std::min<std::uint64_t>(want, buffer_.size())));
    to_.WriteAt(at - back_, buffer_.data(), got);
    return got;
  }

 private:
  const File& from_;
  const File& to_;
  const std::uint64_t back_;
  bool in_kernel_ = true;
  std::vector<char> buffer_;  // only when the kernel will not copy
};

void SetLength(const File& file, std::uint64_t length) {
  if (SystemCall([&] { return ftruncate(DescriptorOf(file), static_cast<off_t>(length)); }) < 0)
    RaiseSystemError(FileOp::kWrite, file.path());
}

}  // namespace

void CopyTail(const File& from, std::uint64_t offset, const File& to, std::uint64_t to_offset) {
  std::uint64_t end = from.Size();
  // Copied backwards or forwards by the same distance; offsets wrap as the
  // arithmetic of unsigned numbers does, so a copy forwards needs no case.
  TailCopier copier(from, to, offset - to_offset);
  std::uint64_t at = offset;
  while (at < end) {
    const std::optional<Stretch> data = NextData(from, at, end);
    if (!data) break;
    at = data->start;
    while (at < data->end) {
      ThrowIfBreakRequested();
      const std::uint64_t done = copier.CopySome(at, data->end);
      if (done == 0) {
        end = at;  // `from` was cut short meanwhile: what is left of it is copied
        break;
      }
      at += done;
    }
  }
  if (end > offset) SetLength(to, end - offset + to_offset);  // a hole at the end is a length only
}

}  // namespace doortally
