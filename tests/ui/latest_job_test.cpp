// The newest-value job: runs one at a time in the order given, a burst during a run folded into
// one more run, the last value always run last, and values given before the owner went away
// still run, before a read of the target even when the pool is busy.

#include "ui/latest_job.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "../support/busy_pool.hpp"
#include "ui/job_pool.hpp"
#include "ui/pending_writes.hpp"

namespace zolm::ui {
namespace {

using namespace std::chrono_literals;

bool pool_idle_within(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (jobs_in_flight() != 0) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Records each run and how many ran at once; a run of `hold` waits until released.
struct Recorder {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> runs;
    bool held = false;
    bool released = false;
    int hold = -1;
    std::atomic<int> running{0};
    std::atomic<int> most_at_once{0};

    void run(int value) {
        const int now = running.fetch_add(1) + 1;
        int most = most_at_once.load();
        while (now > most && !most_at_once.compare_exchange_weak(most, now)) {
        }
        std::unique_lock lock(mutex);
        runs.push_back(value);
        if (value == hold) {
            held = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
        running.fetch_sub(1);
    }
    void wait_held() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    void release() {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }
};

TEST(LatestJobTest, ABurstDuringARunBecomesOneRunOfItsLastValue) {
    Recorder recorder;
    recorder.hold = 1;
    LatestJob<int> job("burst", [&](const int& v) { recorder.run(v); });
    job.submit(1);
    recorder.wait_held();
    for (int v = 2; v <= 50; ++v)
        job.submit(v);
    recorder.release();
    ASSERT_TRUE(pool_idle_within(60s));
    EXPECT_EQ(recorder.runs, (std::vector<int>{1, 50}));

    // Once idle, the next value starts a run of its own.
    job.submit(51);
    ASSERT_TRUE(pool_idle_within(60s));
    EXPECT_EQ(recorder.runs, (std::vector<int>{1, 50, 51}));
    EXPECT_EQ(recorder.most_at_once.load(), 1);
}

TEST(LatestJobTest, RunsFollowTheOrderGivenAndEndWithTheLastValue) {
    Recorder recorder;
    LatestJob<int> job("order", [&](const int& v) {
        recorder.run(v);
        std::this_thread::sleep_for(50us);
    });
    // Two threads giving values in turn, as a UI thread would between its events.
    std::mutex turn;
    int next = 0;
    auto give = [&] {
        for (;;) {
            std::lock_guard lock(turn);
            if (next == 2000) return;
            job.submit(next++);
        }
    };
    std::thread a(give);
    std::thread b(give);
    a.join();
    b.join();
    ASSERT_TRUE(pool_idle_within(60s));
    ASSERT_FALSE(recorder.runs.empty());
    EXPECT_EQ(recorder.runs.back(), 1999);
    for (std::size_t i = 1; i < recorder.runs.size(); ++i)
        EXPECT_LT(recorder.runs[i - 1], recorder.runs[i]) << "run " << i;
    EXPECT_LT(recorder.runs.size(), 2000u) << "a burst was not folded";
    EXPECT_EQ(recorder.most_at_once.load(), 1);
}

TEST(LatestJobTest, ValuesGivenBeforeTheOwnerWentAwayStillRun) {
    Recorder recorder;
    recorder.hold = 1;
    {
        LatestJob<int> job("owner", [&](const int& v) { recorder.run(v); });
        job.submit(1);
        recorder.wait_held();
        job.submit(2);
    }
    recorder.release();
    ASSERT_TRUE(pool_idle_within(60s));
    EXPECT_EQ(recorder.runs, (std::vector<int>{1, 2}));
}

// Queued behind long pool jobs, the newest value given before the owner went away is neither
// dropped nor left waiting behind them: a read of the target runs it first, and only once.
TEST(LatestJobTest, TheNewestValueOfAGoneOwnerRunsBeforeItsTargetIsRead) {
    zolm::testing::BusyPool busy;
    Recorder recorder;
    {
        LatestJob<int> job("gone", [&](const int& v) { recorder.run(v); });
        job.submit(1);
        job.submit(2);
    }
    wait_for_writes_to("gone");
    EXPECT_EQ(recorder.runs, std::vector<int>{2});
    busy.release();
    ASSERT_TRUE(pool_idle_within(60s));
    EXPECT_EQ(recorder.runs, std::vector<int>{2});
}

}  // namespace
}  // namespace zolm::ui
