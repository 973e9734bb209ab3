// Appending a line on Windows: the caller's lock keeps every other append
// out, so the line is written at the file's end as it was read, and cut back
// with SetEndOfFile when the write fails. Links are judged by the walk, which
// refuses every reparse point on the way here.
#include <windows.h>

#include <optional>
#include <string>

#include "files/file.h"
#include "files/file_win32.h"
#include "files/line_append.h"
#include "files/line_log.h"
#include "files/run_error.h"

namespace doortally {
namespace {

File OpenToAppend(const std::string& path) {
  std::optional<File> file = OpenPlainFile(path, Access::kReadWrite);
  if (!file && !StatName(path)) {
    File::Open(path, Access::kCreate).Close();  // none yet: made empty, under the caller's lock
    file = OpenPlainFile(path, Access::kReadWrite);
  }
  if (!file) {
    RaiseRefusal(kAccessDenied, FileOp::kOpenToWrite, path, "not a plain file",
                 "only a plain file is appended to: name another");
  }
  return std::move(*file);
}

// Quietly: the write's own error is the one the run reports.
void CutBack(const File& file, std::uint64_t length) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(length);
  if (SetFilePointerEx(HandleOf(file), at, nullptr, FILE_BEGIN)) SetEndOfFile(HandleOf(file));
}

}  // namespace

void AppendLine(const std::string& path, std::string_view line) {
  File file = OpenToAppend(path);
  const FileInfo info = file.Stat();
  const std::string bytes = BytesToAppend(path, file, info, line);
  try {
    file.WriteAt(info.size, bytes.data(), bytes.size());
  } catch (const RunError&) {
    CutBack(file, info.size);
    throw;
  }
  file.Close();
}

}  // namespace doortally
