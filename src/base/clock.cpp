#include "base/clock.hpp"

#include <time.h>

namespace zolm {

LocalClock system_local_clock() {
    return LocalClock{static_cast<std::int64_t>(unix_seconds_now()), [](std::int64_t at) {
                          const time_t t = static_cast<time_t>(at);
                          struct tm local {};
                          if (!localtime_r(&t, &local)) return std::int64_t{0};
                          return static_cast<std::int64_t>(local.tm_gmtoff);
                      }};
}

}  // namespace zolm
