#pragma once

#include <chrono>
#include <cstdint>

namespace zolm {

// Whole seconds since the Unix epoch by the system clock; 0 when the clock is set before 1970.
inline std::uint64_t unix_seconds_now() {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace zolm
