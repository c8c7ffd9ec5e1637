// The activity log: memory limit, counters, the file's lines, rotation and reloading.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>
#include <thread>

#include "../support/temp_dir.hpp"
#include "records/activity_log.hpp"

namespace zolm::records {
namespace {

namespace fs = std::filesystem;

// The store is one per process: every test binds it to a folder of its own and starts clean.
class ActivityLog : public ::testing::Test {
  protected:
    void SetUp() override {
        open_activity_log("");
        clear_activity();
    }
    void TearDown() override {
        flush_activity_writes();
        open_activity_log("");
    }
    fs::path file() const { return dir_.path() / "activity.jsonl"; }
    std::string folder() const { return dir_.path().string(); }

    testing::TempDir dir_;
};

std::string line(int i) {
    return R"({"time":"10:00:00","ts_ms":)" + std::to_string(i) +
           R"(,"level":"Info","action":"a","target":"t","detail":""})";
}

TEST_F(ActivityLog, MemoryKeepsTheNewest500AndCounts) {
    const auto changes = activity_change_count();
    for (int i = 0; i < 501; ++i) {
        log_activity(i % 100 == 0 ? ActivityLevel::Error : ActivityLevel::Ok, std::to_string(i), "",
                     "");
    }
    const auto events = activity_snapshot();
    ASSERT_EQ(events.size(), 500u);
    EXPECT_EQ(events.front().action, "1");
    EXPECT_EQ(events.back().action, "500");
    EXPECT_EQ(activity_error_count(), 6u);
    EXPECT_EQ(activity_change_count(), changes + 501);
    EXPECT_FALSE(fs::exists(file())) << "no folder bound: memory only";

    reset_activity_error_count();
    EXPECT_EQ(activity_error_count(), 0u);
    log_activity_error("x", "y", "z");
    EXPECT_EQ(activity_error_count(), 1u);
    clear_activity();
    EXPECT_TRUE(activity_snapshot().empty());
    EXPECT_EQ(activity_error_count(), 0u);
}

TEST_F(ActivityLog, LinesAreCompactJsonInCallOrder) {
    open_activity_log(folder());
    EXPECT_EQ(activity_log_dir(), folder());
    log_activity_info("Check all started", "3 chains");
    log_activity(ActivityLevel::Warn, "quote \" back \\", "t", "line1\nline2\t\xC3\xA9");
    flush_activity_writes();
    const auto text = testing::read_file(file());
    const std::regex shape(
        R"(\{"time":"\d\d:\d\d:\d\d","ts_ms":\d{13},"level":"Info","action":"Check all started","target":"3 chains","detail":""\}\n)"
        R"(\{"time":"\d\d:\d\d:\d\d","ts_ms":\d{13},"level":"Warn","action":"quote \\" back \\\\","target":"t","detail":"line1\\nline2\\t\xC3\xA9"\}\n)");
    EXPECT_TRUE(std::regex_match(text, shape)) << text;
    const auto back = parse_activity_lines(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].detail, "line1\nline2\t\xC3\xA9");
    const auto ts = back[0].ts_ms;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    EXPECT_LE(now - ts, 60'000);
}

TEST_F(ActivityLog, ParsingSkipsUnreadableLines) {
    const std::string text = line(1) + "\r\n" +
                             R"({"time":"t","level":"Ok","action":"a","target":"b"})"
                             "\n" +  // no ts_ms, no detail
                             R"({"time":"t","level":"Ok","action":"a","target":"b","detail":null})"
                             "\n" +
                             R"({"time":"t","level":"info","action":"a","target":"b"})"
                             "\n" +
                             R"({"level":"Ok","action":"a","target":"b"})"
                             "\n" +
                             R"({"time":"t","ts_ms":1.5,"level":"Ok","action":"a","target":"b"})"
                             "\n" +
                             R"({"time":"t","level":"Ok","action":"a","target":"b","extra":[1]} )"
                             "\t\r\n" +
                             "\n" + "{} {}\n" + "not json";
    const auto events = parse_activity_lines(text);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].ts_ms, 1);
    EXPECT_EQ(events[1].ts_ms, 0);
    EXPECT_EQ(events[1].detail, "");
    EXPECT_EQ(events[2].action, "a");
}

TEST_F(ActivityLog, OpeningLoadsTheNewest500AndKeepsErrorCount) {
    std::string text;
    for (int i = 0; i < 1200; ++i)
        text += line(i) + "\n";
    testing::write_file(file(), text);
    log_activity_error("before", "", "");
    const auto changes = activity_change_count();
    open_activity_log(folder());
    auto events = activity_snapshot();
    ASSERT_EQ(events.size(), 500u);
    EXPECT_EQ(events.front().ts_ms, 700);
    EXPECT_EQ(events.back().ts_ms, 1199);
    EXPECT_EQ(activity_error_count(), 1u);
    EXPECT_EQ(activity_change_count(), changes + 1);

    // The same folder again changes nothing, even though the file changed.
    testing::write_file(file(), line(1) + "\n");
    open_activity_log(folder());
    EXPECT_EQ(activity_snapshot().size(), 500u);
    EXPECT_EQ(activity_change_count(), changes + 1);
}

TEST_F(ActivityLog, MissingFileKeepsMemoryAndTheFirstLogCreatesIt) {
    log_activity_info("kept", "");
    const auto nested = dir_.path() / "new" / "profile";
    open_activity_log(nested.string());
    ASSERT_EQ(activity_snapshot().size(), 1u);
    log_activity_info("second", "");
    flush_activity_writes();
    EXPECT_EQ(parse_activity_lines(testing::read_file(nested / "activity.jsonl")).size(), 1u);
}

// What was logged may name what a person typed: the file and its lock are owner-only, made so
// when an older copy left them readable by others, and kept so when the file is halved.
TEST_F(ActivityLog, TheFileAndItsLockAreOwnerOnly) {
    const auto mode = [](const fs::path& path) {
        return fs::status(path).permissions() & fs::perms::all;
    };
    const fs::path lock = dir_.path() / "activity.jsonl.lock";
    open_activity_log(folder());
    log_activity_info("first", "");
    flush_activity_writes();
    EXPECT_EQ(mode(file()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode(lock), fs::perms::owner_read | fs::perms::owner_write);

    for (const auto& path : {file(), lock})
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::others_read);
    log_activity_info("second", "");
    flush_activity_writes();
    EXPECT_EQ(mode(file()), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(mode(lock), fs::perms::owner_read | fs::perms::owner_write);

    // Halved: the file that replaces it is owner-only too.
    testing::write_file(file(), std::string(1'100'000, 'x') + "\n" + line(1) + "\n");
    fs::permissions(file(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                fs::perms::others_read);
    log_activity_info("third", "");
    flush_activity_writes();
    EXPECT_LT(fs::file_size(file()), 1'100'000u);
    EXPECT_EQ(mode(file()), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ActivityLog, RotationKeepsTheNewerHalfBeforeAppending) {
    open_activity_log(folder());
    const auto padded = [](int i, std::size_t size) {
        std::string l = line(i);
        l.insert(l.size() - 2, std::string(size - l.size() - 1, 'x'));  // pad the detail
        return l + "\n";
    };
    // 9 lines of 1,000,001 bytes in all: the newer 5 stay, then the new line follows.
    std::string text;
    for (int i = 0; i < 8; ++i)
        text += padded(i, 111'111);
    text += padded(8, 1'000'001 - text.size());
    ASSERT_EQ(text.size(), 1'000'001u);
    testing::write_file(file(), text);
    log_activity_info("new", "");
    flush_activity_writes();
    auto events = parse_activity_lines(testing::read_file(file()));
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events.front().ts_ms, 4);
    EXPECT_EQ(events.back().action, "new");

    // Exactly 1,000,000 bytes is not rotated.
    text.pop_back();
    text.back() = '\n';
    testing::write_file(file(), text);
    log_activity_info("again", "");
    flush_activity_writes();
    EXPECT_EQ(parse_activity_lines(testing::read_file(file())).size(), 9u);

    // One line over the limit keeps that line.
    testing::write_file(file(), padded(0, 1'200'000));
    log_activity_info("third", "");
    flush_activity_writes();
    EXPECT_EQ(parse_activity_lines(testing::read_file(file())).size(), 2u);

    // A file that is not UTF-8 is never rotated.
    testing::write_file(file(), padded(0, 1'100'000) + "\xFF\n");
    log_activity_info("fourth", "");
    flush_activity_writes();
    EXPECT_GT(fs::file_size(file()), 1'100'000u);
}

TEST_F(ActivityLog, ConcurrentLogsLoseNothingAndKeepPerThreadOrder) {
    open_activity_log(folder());
    constexpr int kThreads = 8, kEach = 400;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                log_activity_info(std::to_string(t), std::to_string(i));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    flush_activity_writes();
    const auto events = parse_activity_lines(testing::read_file(file()));
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kEach));
    std::vector<int> next(kThreads, 0);
    for (const auto& e : events) {
        const int t = std::stoi(e.action);
        EXPECT_EQ(std::stoi(e.target), next[t]++);
    }
    // The file holds the lines in the order the memory list took them.
    const auto memory = activity_snapshot();
    EXPECT_TRUE(std::equal(memory.begin(), memory.end(), events.end() - 500));
}

// Two copies of the program on one profile: each process appends its numbered lines, one at a
// time as a quiet writer thread does, while the file is rotated many times over.
TEST_F(ActivityLog, ProcessesAppendingAcrossRotationsLoseNoLine) {
    constexpr int kProcesses = 4, kEach = 1000;
    const std::string detail(600, 'd');
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0; i < kEach; ++i) {
                const ActivityEvent event{"10:00:00",        i,   ActivityLevel::Info,
                                          std::to_string(p), "t", detail};
                append_activity_lines(folder(), {&event, 1});
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string text = testing::read_file(file());
    const auto events = parse_activity_lines(text);
    // Rotated (the file holds fewer lines than were appended), every line whole.
    ASSERT_LT(events.size(), static_cast<std::size_t>(kProcesses * kEach / 2));
    EXPECT_EQ(events.size(), split_activity_lines(text).size());
    // A rotation keeps the newer lines, so each process's lines still in the file are the run of
    // its newest ones: a line lost to another process's rotation is a gap in that run.
    std::map<int, std::vector<std::int64_t>> kept;
    for (const auto& event : events)
        kept[std::stoi(event.action)].push_back(event.ts_ms);
    for (const auto& [process, numbers] : kept) {
        SCOPED_TRACE("process " + std::to_string(process));
        for (std::size_t i = 0; i < numbers.size(); ++i)
            ASSERT_EQ(numbers[i], kEach - static_cast<std::int64_t>(numbers.size() - i));
    }
}

}  // namespace
}  // namespace zolm::records
