#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace zolm {

// Whole seconds since the Unix epoch by the system clock; 0 when the clock is set before 1970.
inline std::uint64_t unix_seconds_now() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

// The present and the local time zone, as the views' clock labels read them.
struct LocalClock {
    std::int64_t now = 0;  // Unix seconds
    // Seconds east of UTC of local time at a UTC instant (Unix seconds).
    std::function<std::int64_t(std::int64_t)> offset_at;
};

// The system clock and the machine's time zone (0 east of UTC where the zone cannot be read).
LocalClock system_local_clock();

// Where a view's schedule and labels read the present; tests give their own.
using LocalClockSource = LocalClock (*)();

}  // namespace zolm
