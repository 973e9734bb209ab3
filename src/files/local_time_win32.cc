// The local time on Windows: the C run time's localtime_s (the TZ variable,
// else the system's time zone).
#include <ctime>

#include "files/local_time.h"

namespace doortally {

std::tm LocalTimeOf(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

}  // namespace doortally
