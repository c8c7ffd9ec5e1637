#pragma once
// The blocking pool: threads for the work UI tasks must not do on the UI thread (az calls, file
// writes). It grows whenever more jobs wait than threads are idle, up to a bound, and idle threads
// leave after a while, so a burst of slow az calls runs side by side without keeping threads
// forever.

#include <cstddef>
#include <functional>

namespace zolm::ui {

// The most threads the pool runs at once; jobs given beyond them wait their turn.
inline constexpr std::size_t kPoolThreads = 64;

void run_on_pool(std::function<void()> job);

// Jobs submitted and not yet finished (the test host waits for them).
std::size_t jobs_in_flight();

}  // namespace zolm::ui
