// The UI loop on GLib: order of posted callbacks, posts from other threads, timers and their
// cancelling. Runs without a display.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/glib_loop.hpp"

namespace zolm::platform {
namespace {

using namespace std::chrono_literals;

TEST(GlibLoop, PostedCallbacksRunInOrderAndNeverInsideTheCallThatPosts) {
    GlibLoop loop;
    std::vector<std::string> seen;
    loop.post([&] {
        seen.push_back("a");
        loop.post([&] { seen.push_back("c"); });
        seen.push_back("a-end");  // the nested post has not run yet
    });
    loop.post([&] { seen.push_back("b"); });
    loop.post([&] {
        // A re-post lands behind the callbacks already queued.
        loop.post([&] {
            seen.push_back("d");
            loop.quit();
        });
    });
    EXPECT_TRUE(seen.empty());
    loop.run();
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a-end", "b", "c", "d"}));
}

TEST(GlibLoop, PostsFromOtherThreadsWakeTheLoopAndKeepEachThreadsOrder) {
    GlibLoop loop;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::vector<int>> seen(kThreads);
    int total = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                loop.post([&, t, i] {
                    seen[t].push_back(i);
                    if (++total == kThreads * kEach) loop.quit();
                });
            }
        });
    }
    loop.run();
    for (auto& thread : threads)
        thread.join();
    for (const auto& one : seen) {
        ASSERT_EQ(one.size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i)
            ASSERT_EQ(one[i], i);
    }
}

TEST(GlibLoop, TimersFireOnceInDelayOrderAndCancelledOnesNever) {
    GlibLoop loop;
    std::vector<std::string> fired;
    // Each timer is started no earlier than the ones it must follow, so a slow start of the test
    // (a busy machine) cannot change the order.
    const auto started = std::chrono::steady_clock::now();
    loop.start_timer(60ms, [&] {
        fired.push_back("60");
        loop.quit();
    });
    loop.start_timer(20ms, [&] { fired.push_back("20"); });
    const auto cancelled = loop.start_timer(10ms, [&] { fired.push_back("cancelled"); });
    loop.cancel_timer(cancelled);
    loop.cancel_timer(cancelled);  // twice, and unknown ids, are harmless
    loop.cancel_timer(987654);
    // A timer that cancels a later one from inside its callback, and itself (already fired).
    ui::Loop::TimerId self = 0;
    ui::Loop::TimerId later = 0;
    self = loop.start_timer(30ms, [&] {
        fired.push_back("30");
        loop.cancel_timer(later);
        loop.cancel_timer(self);
    });
    later = loop.start_timer(40ms, [&] { fired.push_back("later"); });
    loop.run();
    EXPECT_GE(std::chrono::steady_clock::now() - started, 60ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"20", "30", "60"}));
}

TEST(GlibLoop, DestroyingTheLoopDropsWhatIsPending) {
    bool ran = false;
    {
        GlibLoop loop;
        loop.post([&] { ran = true; });
        loop.start_timer(0ms, [&] { ran = true; });
    }
    // A later loop on the same GLib context must not run the first one's leftovers.
    GlibLoop next;
    next.start_timer(30ms, [&] { next.quit(); });
    next.run();
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace zolm::platform
