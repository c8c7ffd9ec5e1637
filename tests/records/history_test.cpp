// The health history: the cap of 30, the one-slot cache, sweeps, and appends that overlap in
// one process or across processes.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "../support/temp_dir.hpp"
#include "records/chain_health.hpp"
#include "records/document_file.hpp"

namespace zolm::records {
namespace {

namespace fs = std::filesystem;

HealthPoint point(std::uint64_t ts) {
    return {ts, 90.0, 0, 0, 0};
}

std::vector<std::uint64_t> stamps(const std::vector<HealthPoint>& points) {
    std::vector<std::uint64_t> out;
    for (const auto& p : points)
        out.push_back(p.ts);
    return out;
}

TEST(History, AppendKeepsTheNewestThirtyOfThatChainOnly) {
    testing::TempDir dir;
    const auto folder = dir.path().string();
    for (std::uint64_t ts = 1; ts <= 29; ++ts)
        append_history_point(folder, "A", point(ts));
    EXPECT_EQ(load_history(folder).chains.at("A").size(), 29u);
    append_history_point(folder, "A", point(30));
    EXPECT_EQ(load_history(folder).chains.at("A").size(), 30u);
    append_history_point(folder, "A", point(5));  // earlier stamps still go last
    const auto a = load_history(folder).chains.at("A");
    ASSERT_EQ(a.size(), 30u);
    EXPECT_EQ(a.front().ts, 2u);
    EXPECT_EQ(a.back().ts, 5u);

    // An edited file with 35 points for B and 40 for C: only the chain appended to is trimmed.
    HistorySnapshot edited;
    for (std::uint64_t ts = 1; ts <= 35; ++ts)
        edited.chains["B"].push_back(point(ts));
    for (std::uint64_t ts = 1; ts <= 40; ++ts)
        edited.chains["C"].push_back(point(ts));
    testing::TempDir other;
    testing::write_file(other.path() / "history.json", write_json(edited, JsonStyle::Pretty));
    append_history_point(other.path().string(), "B", point(36));
    const auto reread =
        read_json<HistorySnapshot>(testing::read_file(other.path() / "history.json"));
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(stamps(reread->chains.at("B")).front(), 7u);
    EXPECT_EQ(reread->chains.at("B").size(), 30u);
    EXPECT_EQ(reread->chains.at("C").size(), 40u);
    EXPECT_EQ(reread->chains.at("B").back().ts, 36u);
}

TEST(History, CacheAnswersUntilTheFileIsReplaced) {
    testing::TempDir a_dir, b_dir;
    const auto a = a_dir.path().string(), b = b_dir.path().string();
    const auto file = a_dir.path() / "history.json";
    append_history_point(a, "X", point(1));
    // The cache answers while the file is the one it wrote: a change in place of the same size
    // and time is not seen.
    const auto written = fs::last_write_time(file);
    std::string text = testing::read_file(file);
    text[text.find("\"X\"") + 1] = 'Y';
    { std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << text; }
    fs::last_write_time(file, written);
    EXPECT_EQ(load_history(a).chains.count("X"), 1u);
    // Another writer's file (a new file) is read again, and so is a removal.
    HistorySnapshot other;
    other.chains["Z"] = {point(7)};
    ASSERT_TRUE(replace_file(file, write_json(other, JsonStyle::Pretty)));
    EXPECT_EQ(load_history(a), other);
    fs::remove(file);
    EXPECT_TRUE(load_history(a).chains.empty());
    EXPECT_TRUE(load_history(b).chains.empty());
}

TEST(History, ConcurrentAppendsLoseNoPoint) {
    testing::TempDir dir;
    const auto folder = dir.path().string();
    testing::TempDir elsewhere;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 3; ++i) {
                append_history_point(folder, "chain-" + std::to_string(t), point(t * 10 + i));
                // Moving the slot to another folder in between forces re-reads of the file.
                load_history(elsewhere.path().string());
            }
        });
    }
    for (auto& t : threads)
        t.join();
    const auto history =
        read_json<HistorySnapshot>(testing::read_file(dir.path() / "history.json"));
    ASSERT_TRUE(history.ok());
    EXPECT_EQ(history->chains.size(), 8u);
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(history->chains.at("chain-" + std::to_string(t)).size(), 3u);
    }
}

TEST(History, MalformedFileIsKeptAsideAndReplacedByTheNewPoint) {
    testing::TempDir dir;
    testing::write_file(
        dir.path() / "history.json",
        R"({"chains":{"A":[{"dead_letters":0,"stuck_count":0,"failure_streak":0}]}})");
    EXPECT_TRUE(load_history(dir.path().string()).chains.empty());
    append_history_point(dir.path().string(), "B", point(3));
    EXPECT_EQ(testing::read_file(dir.path() / "history.json"),
              "{\n  \"chains\": {\n    \"B\": [\n      {\n        \"ts\": 3,\n"
              "        \"success_rate\": 90.0,\n        \"dead_letters\": 0,\n"
              "        \"stuck_count\": 0,\n        \"failure_streak\": 0\n      }\n    ]\n  }\n}");
    int kept = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().filename().string().starts_with("history.json.unreadable-")) ++kept;
    }
    EXPECT_EQ(kept, 1);
}

HistorySnapshot full_history(std::size_t chains) {
    HistorySnapshot history;
    for (std::size_t c = 0; c < chains; ++c) {
        auto& points = history.chains["chain-" + std::to_string(c)];
        for (std::uint64_t i = 0; i < kHistoryPointsPerChain; ++i)
            points.push_back({1000 + i, 99.5 - static_cast<double>(c % 7), 1, 0, i % 3});
    }
    return history;
}

TEST(History, ASweepWritesOnceWhatAppendsOneByOneWould) {
    // A full history (200 chains × 30) and one of a few chains: the sweep appends to known
    // chains, a new one, and one chain twice, in an order that is not the file's.
    for (const std::size_t chains : {200u, 3u}) {
        std::vector<ChainPoint> sweep;
        for (std::size_t c = 200; c-- > 0;)
            sweep.push_back({"chain-" + std::to_string(c), {5000 + c, std::nullopt, 2, 1, 0}});
        sweep.push_back({"new chain", point(6000)});
        sweep.push_back({"chain-7", point(6001)});

        testing::TempDir one_by_one, at_once;
        const auto text = write_json(full_history(chains), JsonStyle::Pretty);
        testing::write_file(one_by_one.path() / "history.json", text);
        testing::write_file(at_once.path() / "history.json", text);
        for (const auto& [label, p] : sweep)
            append_history_point(one_by_one.path().string(), label, p);
        append_history_points(at_once.path().string(), sweep);
        EXPECT_EQ(testing::read_file(at_once.path() / "history.json"),
                  testing::read_file(one_by_one.path() / "history.json"))
            << chains << " chains";
        EXPECT_EQ(load_history(at_once.path().string()).chains.at("chain-7").back().ts, 6001u);
    }
}

// Appends `count` points to `label` from a process of its own; its exit status.
int append_in_child(const std::string& folder, const std::string& label, int count) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (int i = 0; i < count; ++i)
            append_history_point(folder, label, point(static_cast<std::uint64_t>(i)));
        ::_exit(0);
    }
    return pid;
}

int wait_exit(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(History, TwoProcessesLoseNoPoint) {
    testing::TempDir dir;
    const auto folder = dir.path().string();
    // In turn: this process's cache holds the file from before the other's append.
    append_history_point(folder, "mine", point(1));
    ASSERT_EQ(wait_exit(append_in_child(folder, "theirs", 1)), 0);
    append_history_point(folder, "mine", point(2));
    auto history = read_json<HistorySnapshot>(testing::read_file(dir.path() / "history.json"));
    ASSERT_TRUE(history.ok());
    EXPECT_EQ(history->chains.at("theirs").size(), 1u);
    EXPECT_EQ(history->chains.at("mine").size(), 2u);

    // At once: two processes appending 25 points each, while this one appends too.
    const pid_t first = append_in_child(folder, "first", 25);
    const pid_t second = append_in_child(folder, "second", 25);
    for (int i = 0; i < 10; ++i)
        append_history_point(folder, "mine", point(static_cast<std::uint64_t>(10 + i)));
    ASSERT_EQ(wait_exit(first), 0);
    ASSERT_EQ(wait_exit(second), 0);
    history = read_json<HistorySnapshot>(testing::read_file(dir.path() / "history.json"));
    ASSERT_TRUE(history.ok());
    EXPECT_EQ(history->chains.at("first").size(), 25u);
    EXPECT_EQ(history->chains.at("second").size(), 25u);
    EXPECT_EQ(history->chains.at("mine").size(), 12u);
    EXPECT_EQ(load_history(folder), history.value());
}

}  // namespace
}  // namespace zolm::records
