// The local time on POSIX: localtime_r, safe beside other threads.
#include <ctime>

#include "files/local_time.h"

namespace doortally {

std::tm LocalTimeOf(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

}  // namespace doortally
