// The system log on POSIX: syslog with ident "doortally", facility user,
// priority warning or error.
#include <syslog.h>

#include "shell/system_log.h"

namespace doortally {

void LogNotices(std::span<const RunNotice> notices) {
  if (notices.empty()) return;
  // LOG_PID tells the nodes apart; no LOG_CONS: a missing log is no error.
  openlog("doortally", LOG_PID, LOG_USER);
  for (const RunNotice& notice : notices) {
    const int priority = notice.level == NoticeLevel::kError ? LOG_ERR : LOG_WARNING;
    syslog(priority, "%s", notice.line.c_str());
  }
  closelog();
}

}  // namespace doortally
