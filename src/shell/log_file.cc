#include "shell/log_file.h"

#include <cstdio>

#include "files/file.h"
#include "files/run_error.h"

namespace doortally {

std::string LogFileText(std::span<const RunNotice> notices, const std::tm& local,
                        std::uint32_t process) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp,
                "%04d-%02d-%02d %02d:%02d:%02d doortally[%lu]: ", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<unsigned long>(process));
  std::string text;
  for (const RunNotice& notice : notices) {
    // The line says itself whether it is a warning or an error.
    text += stamp + notice.line + "\r\n";
  }
  return text;
}

void AppendToLogFile(const std::string& path, std::span<const RunNotice> notices,
                     const std::tm& local, std::uint32_t process) {
  if (notices.empty()) return;
  const std::string text = LogFileText(notices, local, process);
  try {
    std::optional<File> log = File::OpenIfExists(path, Access::kAppend);
    // A folder or a device in its place is not written to.
    if (!log || !log->Stat().IsPlainFile()) return;
    log->Write(text.data(), text.size());
    log->Close();
  } catch (const RunError&) {
    // The exit report and standard error still say what the run met.
  }
}

}  // namespace doortally
