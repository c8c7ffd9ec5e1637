// Writes that must land: a read of a target runs what is queued for it, in order, even while
// every pool thread is held by long jobs; the exit runs every pending write without waiting for
// the pool's other jobs, and gives up on a write that hangs once its bound has passed.

#include "ui/pending_writes.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "../support/busy_pool.hpp"

namespace zolm::ui {
namespace {

using namespace std::chrono_literals;

TEST(PendingWritesTest, AReadOfATargetRunsItsQueuedWritesInOrderWhileThePoolIsBusy) {
    zolm::testing::BusyPool busy;
    std::vector<std::string> ran;
    for (const char* write : {"a1", "a2", "a3"})
        queue_write("a", [&ran, write] { ran.push_back(write); });
    queue_write("b", [&ran] { ran.push_back("b1"); });

    wait_for_writes_to("a");
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "a2", "a3"})) << "only the target's writes";
    wait_for_writes_to("nothing queued");

    busy.release();
    wait_for_writes_to("b");
    EXPECT_EQ(ran, (std::vector<std::string>{"a1", "a2", "a3", "b1"}));
}

TEST(PendingWritesTest, TheExitRunsPendingWritesOnlyAndGivesUpOnOneThatHangs) {
    zolm::testing::BusyPool busy;  // az calls that take minutes: the exit does not wait for them
    std::atomic<int> landed{0};
    queue_write("x", [&] { landed.fetch_add(1); });
    queue_write("y", [&] { landed.fetch_add(1); });
    EXPECT_TRUE(finish_pending_writes(120s));
    EXPECT_EQ(landed.load(), 2);

    std::promise<void> disk_answers;
    queue_write("hung", [&landed, answered = disk_answers.get_future().share()] {
        answered.wait();
        landed.fetch_add(1);
    });
    EXPECT_FALSE(finish_pending_writes(20ms));
    EXPECT_EQ(landed.load(), 2);
    disk_answers.set_value();
    EXPECT_TRUE(finish_pending_writes(120s));
    EXPECT_EQ(landed.load(), 3);
}

}  // namespace
}  // namespace zolm::ui
