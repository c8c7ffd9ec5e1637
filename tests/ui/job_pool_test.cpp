// The blocking pool's work, and the children it starts, run behind the UI thread: their wake-ups
// never take the core from the window.

#include "ui/job_pool.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace zolm::ui {
namespace {

TEST(JobPool, JobsAndTheChildrenTheyStartYieldToTheUiThread) {
    std::promise<std::pair<int, int>> seen;
    run_on_pool([&seen] {
        const int job = ::sched_getscheduler(0);
        int child = -1;
        const pid_t pid = ::fork();
        if (pid == 0) ::_exit(::sched_getscheduler(0));
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            child = WEXITSTATUS(status);
        seen.set_value({job, child});
    });
    const auto [job, child] = seen.get_future().get();
    EXPECT_EQ(job, SCHED_BATCH);
    EXPECT_EQ(child, SCHED_BATCH);
    // The thread that handed the job over keeps its place.
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
}

// Jobs handed over back to back, while the idle threads are still waking up, each get a thread:
// none waits behind a job that blocks.
TEST(JobPool, JobsHandedOverTogetherRunSideBySide) {
    constexpr int kIdle = 4;
    constexpr int kJobs = 16;
    std::mutex mutex;
    std::condition_variable changed;
    int started = 0;
    bool released = false;
    const auto blocking_job = [&] {
        std::unique_lock lock(mutex);
        ++started;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    const auto wait_until = [&](auto done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60), done);
    };
    const auto release = [&] {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };
    const auto drained = [] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (jobs_in_flight() != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return jobs_in_flight() == 0;
    };

    // Threads left idle by earlier work.
    for (int i = 0; i < kIdle; ++i)
        run_on_pool(blocking_job);
    ASSERT_TRUE(wait_until([&] { return started == kIdle; }));
    release();
    ASSERT_TRUE(drained());

    started = 0;
    released = false;
    for (int i = 0; i < kJobs; ++i)
        run_on_pool(blocking_job);
    EXPECT_TRUE(wait_until([&] { return started == kJobs; }))
        << started << " of " << kJobs << " jobs started while the others blocked";
    release();
    ASSERT_TRUE(drained());
}

}  // namespace
}  // namespace zolm::ui
