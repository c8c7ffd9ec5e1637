// The blocking pool's work, and the children it starts, run behind the UI thread: their wake-ups
// never take the core from the window.

#include "ui/job_pool.hpp"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <future>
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

}  // namespace
}  // namespace zolm::ui
