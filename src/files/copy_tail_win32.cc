// Copying a file's tail on Windows: through a fixed buffer, then the length
// set with SetEndOfFile. A break is seen between chunks.
#include <windows.h>

#include <vector>

#include "files/break_flag.h"
#include "files/copy_tail.h"
#include "files/file_win32.h"
#include "files/run_error.h"
#include "files/system_error.h"

namespace doortally {

void CopyTail(const File& from, std::uint64_t offset, const File& to, std::uint64_t to_offset) {
  std::vector<char> buffer(64u << 10);
  const std::uint64_t end = from.Size();
  std::uint64_t written = to_offset;
  for (std::uint64_t at = offset; at < end;) {
    ThrowIfBreakRequested();
    const std::size_t got = from.ReadAt(at, buffer.data(), buffer.size());
    if (got == 0) break;
    to.WriteAt(written, buffer.data(), got);
    at += got;
    written += got;
  }
  LARGE_INTEGER length;
  length.QuadPart = static_cast<LONGLONG>(written);
  if (!SetFilePointerEx(HandleOf(to), length, nullptr, FILE_BEGIN) || !SetEndOfFile(HandleOf(to))) {
    RaiseSystemError(FileOp::kWrite, to.path());
  }
}

}  // namespace doortally
