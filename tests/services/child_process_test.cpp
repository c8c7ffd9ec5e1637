#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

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

// A bounded output keeps its first bytes and its last few, whatever lies between; within the
// bound, the two together are the whole output.
TEST(ChildProcess, BoundedOutputKeepsItsHeadAndItsTail) {
    ChildCommand command = sh("head -c 3000000 /dev/zero | tr '\\0' a; printf 'END\\n200'");
    command.max_out = 1000;
    auto outcome = run_child(command);
    EXPECT_EQ(outcome.out, std::string(1000, 'a'));
    EXPECT_EQ(outcome.out_tail, std::string(kKeptOutputTail - 7, 'a') + "END\n200");
    EXPECT_EQ(outcome.out_dropped, 3000000 + 7 - 1000 - kKeptOutputTail);

    command.max_out = 2999990;
    outcome = run_child(command);
    EXPECT_EQ(outcome.out.size(), 2999990u);
    EXPECT_EQ(outcome.out_tail, "aaaaaaaaaaEND\n200");
    EXPECT_EQ(outcome.out_dropped, 0u);
}

// Starting a child copies nothing of the program: the pages another thread keeps writing stay
// its own (a copy-on-write mark would cost that thread a fault on each, after a wait for the
// copy).
TEST(ChildProcess, StartingAChildLeavesTheProgramsMemoryAlone) {
    constexpr std::size_t kPage = 4096;
    std::vector<char> pages(4096 * kPage);
    auto write_every_page = [&] {
        for (std::size_t at = 0; at < pages.size(); at += kPage)
            ++pages[at];
    };
    write_every_page();
    std::thread([] { ASSERT_TRUE(run_child({"/bin/true", {}}).started); }).join();
    auto faults = [] {
        rusage usage{};
        ::getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    const long before = faults();
    write_every_page();
    EXPECT_LT(faults() - before, 64);
}

TEST(ChildProcess, StandardInputIsNullOrTheGivenBytes) {
    EXPECT_EQ(run_child(sh("cat")).out, "");
    ChildCommand command = sh("cat");
    command.stdin_bytes = "@body starts with at";
    EXPECT_EQ(run_child(command).out, "@body starts with at");
}

TEST(ChildProcess, InheritedInputsAreReadFromDescriptorsFromThreeOn) {
    // Larger than a pipe holds, so the inputs are written while the output is read.
    const std::string large(300'000, 'x');
    ChildCommand command = sh("cat; cat " + inherited_input_path(0) + "; cat " +
                              inherited_input_path(1) + "; ls /dev/fd/5 2>/dev/null");
    command.stdin_bytes = "in|";
    command.inherited_inputs = {"first|", large};
    const auto outcome = run_child(command);
    EXPECT_EQ(outcome.exit_code, 2) << "no descriptor beyond the inputs";
    EXPECT_EQ(outcome.out, "in|first|" + large);
    EXPECT_EQ(inherited_input_path(1), "/dev/fd/4");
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

// A program that fails only when the child tries to run it: the child reports the reason back
// before it ends, and nothing of it is taken for a run.
TEST(ChildProcess, AChildThatCannotRunItsProgramReportsWhy) {
    zolm::testing::TempDir dir;
    const auto not_runnable = dir.path() / "not-runnable";
    std::ofstream(not_runnable) << "#!/bin/sh\necho ran\n";
    std::filesystem::permissions(
        not_runnable, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    struct Case {
        std::string program;
        bool not_found;
        std::string reason;
    };
    for (const auto& c : {Case{(dir.path() / "gone").string(), true, std::strerror(ENOENT)},
                          Case{not_runnable.string(), false, std::strerror(EACCES)}}) {
        SCOPED_TRACE(c.program);
        auto outcome = run_child({c.program, {}});
        EXPECT_FALSE(outcome.started);
        EXPECT_EQ(outcome.not_found, c.not_found);
        EXPECT_EQ(outcome.start_error, c.reason);
        EXPECT_TRUE(outcome.out.empty());
    }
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
    // The cancel comes once the grandchild runs (its pid written), however long that takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (testing::read_file(pid_file).find('\n') == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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
            changed.wait_for(lock, std::chrono::seconds(60), [&] { return lines.size() == 2; }));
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
        return changed.wait_for(lock, std::chrono::seconds(60), [&] { return end.has_value(); });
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
        ASSERT_TRUE(log.changed.wait_for(lock, std::chrono::seconds(60),
                                         [&] { return !log.lines.empty(); }));
    }
    const int grandchild = std::stoi(testing::read_file(pid_file));
    EXPECT_TRUE(testing::process_alive(child->pid()));
    child->kill();
    ASSERT_TRUE(log.wait_end());
    EXPECT_TRUE(log.end->killed);
    EXPECT_FALSE(testing::process_alive(grandchild)) << "the grandchild still runs";
}

// Runs `program` in a forked copy of the test, which writes the lines `program` gives it to a
// file; returns its id once `ready` lines are there.
pid_t run_program_copy(const std::filesystem::path& report, std::size_t ready,
                       const std::function<void(const std::filesystem::path&)>& program) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        program(report);
        ::pause();
        ::_exit(0);
    }
    for (int i = 0; i < 1000; ++i) {
        const auto text = testing::read_file(report);
        if (std::count(text.begin(), text.end(), '\n') >= static_cast<long>(ready)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return pid;
}

std::vector<int> pids_in(const std::filesystem::path& report) {
    std::vector<int> pids;
    std::istringstream in(testing::read_file(report));
    for (int pid; in >> pid;)
        pids.push_back(pid);
    return pids;
}

// The ids of the processes in the group that have not ended (zombies have).
std::vector<int> group_members(int group) {
    std::vector<int> members;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const auto name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const auto stat = testing::read_file(entry.path() / "stat");
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string state;
        int parent = 0, pgrp = 0;
        fields >> state >> parent >> pgrp;
        if (pgrp == group && state != "Z") members.push_back(std::stoi(name));
    }
    return members;
}

// Waits until no process of any of the groups runs; the ids still running after 10 seconds.
std::vector<int> survivors(const std::vector<int>& groups) {
    std::vector<int> left;
    for (int i = 0; i < 500; ++i) {
        left.clear();
        for (const int group : groups) {
            const auto members = group_members(group);
            left.insert(left.end(), members.begin(), members.end());
        }
        if (left.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return left;
}

// An az as Microsoft's package installs it: a shell script that starts its interpreter without
// exec, here a long-running "sleep" whose id it writes to `report` first.
std::filesystem::path launcher_script(const std::filesystem::path& dir,
                                      const std::filesystem::path& report) {
    const auto script = dir / "az";
    std::ofstream(script) << "#!/bin/sh\nsleep 1000 &\necho $! >> '" << report.string()
                          << "'\nwait\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    return script;
}

// A program killed with SIGKILL takes its children along, and all they started: a log tail
// started from a thread that has ended since, and a child that run_child waits for, each a
// launcher script whose interpreter is its own child.
TEST(ChildProcess, ChildrenAndWhatTheyStartedDieWithAKilledProgram) {
    testing::TempDir dir;
    const auto report = dir.path() / "pids";
    const auto az = launcher_script(dir.path(), report).string();
    const pid_t program = run_program_copy(report, 2, [&az](const std::filesystem::path&) {
        std::unique_ptr<StreamingChild> tail;
        std::thread([&] {
            tail = StreamingChild::start(
                {az, {"webapp", "log", "tail"}}, [](std::string) {}, [](StreamEnd) {}, nullptr);
        }).join();
        std::thread([&az] { run_child({az, {"account", "show"}}); }).detach();
        (void)tail.release();  // the copy ends by SIGKILL, never by its destructor
    });
    const auto grandchildren = pids_in(report);
    ASSERT_EQ(grandchildren.size(), 2u);
    std::vector<int> groups;
    for (const int grandchild : grandchildren) {
        groups.push_back(::getpgid(grandchild));
        EXPECT_GT(groups.back(), 0) << "the interpreter ended with the thread that began it";
        EXPECT_NE(groups.back(), ::getpgid(0));
    }
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    EXPECT_EQ(survivors(groups), std::vector<int>{}) << "processes outlived the program";
}

// A child that ends takes along what it left running in its group, and its exit code or signal
// is the child's own, not its sentinel's.
TEST(ChildProcess, AnEndingChildTakesItsLeftoversAlong) {
    const auto outcome = run_child(sh("sleep 1000 >/dev/null 2>&1 & echo $!; exit 5"));
    EXPECT_EQ(outcome.exit_code, 5);
    EXPECT_FALSE(testing::process_alive(std::stoi(outcome.out))) << "a leftover still runs";
    EXPECT_EQ(run_child(sh("kill -9 $$")).exit_code, -1);
}

// A program that exits while children run (the last window closed with slow reads in flight)
// kills their groups: what the children started ends too.
TEST(ChildProcess, AnExitingProgramEndsItsChildrensGroups) {
    testing::TempDir dir;
    const auto report = dir.path() / "pids";
    const pid_t program = ::fork();
    if (program == 0) {
        for (int i = 0; i < 2; ++i) {
            std::thread([to = report] {
                run_child(sh("sleep 1000 & echo $! >> '" + to.string() + "'; wait"));
            }).detach();
        }
        for (int i = 0; i < 1000 && pids_in(report).size() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::exit(0);
    }
    ASSERT_GT(program, 0);
    ::waitpid(program, nullptr, 0);
    const auto grandchildren = pids_in(report);
    ASSERT_EQ(grandchildren.size(), 2u);
    for (const int grandchild : grandchildren)
        EXPECT_FALSE(testing::process_alive(grandchild)) << "a read outlived the program";
}

}  // namespace
}  // namespace zolm::services
