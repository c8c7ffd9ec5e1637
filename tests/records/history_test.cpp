// The health history: the cap of 30, the one-slot cache and concurrent appends.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "../support/temp_dir.hpp"
#include "records/chain_health.hpp"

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

TEST(History, CacheAnswersTheSameFolderAndFollowsTheLastFolder) {
    testing::TempDir a_dir, b_dir;
    const auto a = a_dir.path().string(), b = b_dir.path().string();
    append_history_point(a, "X", point(1));
    fs::remove(a_dir.path() / "history.json");
    // Still cached: the removal is not seen while the slot holds folder a.
    EXPECT_EQ(load_history(a).chains.at("X").size(), 1u);
    EXPECT_TRUE(load_history(b).chains.empty());
    // The slot moved to b; a is read from disk again and the file is gone.
    EXPECT_TRUE(load_history(a).chains.empty());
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
    history_append_thread(folder, "detached", point(99));
    for (int i = 0; i < 200 && !load_history(folder).chains.count("detached"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto history =
        read_json<HistorySnapshot>(testing::read_file(dir.path() / "history.json"));
    ASSERT_TRUE(history.ok());
    EXPECT_EQ(history->chains.size(), 9u);
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(history->chains.at("chain-" + std::to_string(t)).size(), 3u);
    }
}

TEST(History, MalformedFileIsReplacedByTheNewPoint) {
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
}

}  // namespace
}  // namespace zolm::records
