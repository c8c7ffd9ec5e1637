#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "../support/temp_dir.hpp"
#include "services/child_process.hpp"

namespace zolm::services {
namespace {

ChildCommand sh(std::string script) {
    return {"/bin/sh", {"-c", std::move(script)}};
}

TEST(ChildProcess, CapturesBothStreamsWithoutStalling) {
    // 1 MiB on each stream: more than a pipe holds, so both must be drained together.
    auto outcome =
        run_child(sh("head -c 1048576 /dev/zero; head -c 1048576 /dev/zero >&2; exit 3"));
    ASSERT_TRUE(outcome.started);
    EXPECT_EQ(outcome.exit_code, 3);
    EXPECT_EQ(outcome.out.size(), 1048576u);
    EXPECT_EQ(outcome.err.size(), 1048576u);
}

TEST(ChildProcess, StandardInputIsNullOrTheGivenBytes) {
    EXPECT_EQ(run_child(sh("cat")).out, "");
    ChildCommand command = sh("cat");
    command.stdin_bytes = "@body starts with at";
    EXPECT_EQ(run_child(command).out, "@body starts with at");
}

TEST(ChildProcess, ArgumentsAreNeverInterpreted) {
    ChildCommand command{"/bin/echo", {"a & b", "$HOME", "`id`", "x;y", "'q'"}};
    EXPECT_EQ(run_child(command).out, "a & b $HOME `id` x;y 'q'\n");
}

TEST(ChildProcess, EnvironmentChangesReachOnlyTheChild) {
    ChildCommand command = sh("printf %s \"$ZOLM_ONLY_CHILD\"");
    command.env = {{"ZOLM_ONLY_CHILD", "yes"}};
    EXPECT_EQ(run_child(command).out, "yes");
    EXPECT_EQ(std::getenv("ZOLM_ONLY_CHILD"), nullptr);
}

TEST(ChildProcess, MissingProgramIsReportedAsNotFound) {
    auto outcome = run_child({"zolm-no-such-program", {}});
    EXPECT_FALSE(outcome.started);
    EXPECT_TRUE(outcome.not_found);
    EXPECT_FALSE(outcome.start_error.empty());
}

TEST(ChildProcess, CancelKillsTheChildAndWhatItStarted) {
    auto token = std::make_shared<CancelToken>();
    ChildOutcome outcome;
    testing::TempDir dir;
    const auto pid_file = dir.path() / "grandchild";
    std::thread worker([&] {
        CancelScope scope(token);
        // The grandchild "sleep" must die with the shell.
        outcome = run_child(sh("sleep 30 & echo $! > '" + pid_file.string() + "'; wait"));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    token->cancel();
    worker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(outcome.cancelled);
    const pid_t grandchild = std::stoi(testing::read_file(pid_file));
    EXPECT_FALSE(testing::process_alive(grandchild)) << "the grandchild still runs";

    // A cancelled token starts nothing more.
    CancelScope scope(token);
    EXPECT_TRUE(run_child(sh("true")).cancelled);
}

TEST(ChildProcess, StreamingDeliversLinesAndDiesWithItsHandle) {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    bool ended = false;
    std::string error;
    auto child = StreamingChild::start(
        sh("echo one; echo two; sleep 30"),
        [&](std::string line) {
            std::lock_guard lock(mutex);
            lines.push_back(std::move(line));
            changed.notify_all();
        },
        [&](StreamEnd) {
            std::lock_guard lock(mutex);
            ended = true;
            changed.notify_all();
        },
        &error);
    ASSERT_TRUE(child) << error;
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(
            changed.wait_for(lock, std::chrono::seconds(5), [&] { return lines.size() == 2; }));
        EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
        EXPECT_FALSE(ended);
    }
    child.reset();  // kills and joins
    EXPECT_TRUE(ended);
    EXPECT_EQ(StreamingChild::start({"zolm-no-such-program", {}}, {}, {}, &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// What a streamed child's handlers saw, collected under one lock.
struct StreamLog {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::optional<StreamEnd> end;

    std::unique_ptr<StreamingChild> start(const ChildCommand& command) {
        std::string error;
        auto child = StreamingChild::start(
            command,
            [this](std::string line) {
                std::lock_guard lock(mutex);
                lines.push_back(std::move(line));
                changed.notify_all();
            },
            [this](StreamEnd e) {
                std::lock_guard lock(mutex);
                end = std::move(e);
                changed.notify_all();
            },
            &error);
        EXPECT_TRUE(child) << error;
        return child;
    }
    bool wait_end() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return end.has_value(); });
    }
};

TEST(ChildProcess, StreamingKeepsTheErrorStreamApartAndItsLastLines) {
    StreamLog log;
    auto child = log.start(
        sh("printf 'out \\377 one\\r\\nout two'; for i in $(seq 1 30); do echo err $i >&2; done; "
           "exit 4"));
    ASSERT_TRUE(log.wait_end());
    std::lock_guard lock(log.mutex);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"out \xEF\xBF\xBD one", "out two"}));
    EXPECT_EQ(log.end->exit_code, 4);
    EXPECT_FALSE(log.end->killed);
    ASSERT_EQ(log.end->error_tail.size(), StreamEnd::kErrorTailLines);
    EXPECT_EQ(log.end->error_tail.front(), "err 11");
    EXPECT_EQ(log.end->error_tail.back(), "err 30");
}

TEST(ChildProcess, StreamingKillEndsTheWholeGroup) {
    testing::TempDir dir;
    const auto pid_file = dir.path() / "pid";
    StreamLog log;
    auto child =
        log.start(sh("sleep 30 & echo $! > '" + pid_file.string() + "'; echo ready; wait"));
    {
        std::unique_lock lock(log.mutex);
        ASSERT_TRUE(log.changed.wait_for(lock, std::chrono::seconds(10),
                                         [&] { return !log.lines.empty(); }));
    }
    const int grandchild = std::stoi(testing::read_file(pid_file));
    EXPECT_TRUE(testing::process_alive(child->pid()));
    child->kill();
    ASSERT_TRUE(log.wait_end());
    EXPECT_TRUE(log.end->killed);
    EXPECT_FALSE(testing::process_alive(grandchild)) << "the grandchild still runs";
}

}  // namespace
}  // namespace zolm::services
