// Folding a sweep into what an earlier check left, and where a chain's queues are read from.

#include "services/chain_poll.hpp"

#include <gtest/gtest.h>

namespace zolm::services {
namespace {

// The run has no end time and the id is fixed, so lists made here differ by status alone and a
// comparison shows which side an entry came from.
std::vector<azure::WorkflowRun> one_run(const std::string& status) {
    return {{"r0", status, "2024-05-01T10:00:00Z", std::nullopt}};
}

TEST(MergeSweep, CompleteReplacesPartialKeepsWhatWasNotRead) {
    const RunsMap before{
        {"A", one_run("Failed")}, {"B", one_run("Failed")}, {"Gone", one_run("Failed")}};
    const RunsMap read{{"A", one_run("Succeeded")}};

    RunsMap partial = before;
    // An incomplete sweep overwrites the keys it read and leaves the others: A turns to Succeeded,
    // while B and Gone keep what the earlier check left.
    merge_sweep_runs(partial, read, false);
    EXPECT_EQ(partial, (RunsMap{{"A", one_run("Succeeded")},
                                {"B", one_run("Failed")},
                                {"Gone", one_run("Failed")}}));

    RunsMap complete = before;
    // A complete sweep is the whole truth, so keys missing from it are dropped.
    merge_sweep_runs(complete, read, true);
    EXPECT_EQ(complete, read);

    const CountPairs counts{{"q1", {1, 1}}, {"q2", {2, 2}}};
    CountPairs kept = counts;
    // A pair is replaced as a whole, not added up: q2 goes from {2, 2} to {0, 5}, not to {2, 7}.
    merge_sweep_counts(kept, {{"q2", {0, 5}}}, false);
    EXPECT_EQ(kept, (CountPairs{{"q1", {1, 1}}, {"q2", {0, 5}}}));
    CountPairs replaced = counts;
    merge_sweep_counts(replaced, {{"q2", {0, 5}}}, true);
    EXPECT_EQ(replaced, (CountPairs{{"q2", {0, 5}}}));
}

TEST(QueueSource, ProfileFirstThenFoundSkippedOnlyWhenThereIsNone) {
    const struct {
        const char* configured;
        std::optional<std::string> found;
        bool none_exists;
        bool has_queues;
        QueueSource source;
    } cases[] = {
        {"ns-a", std::string("ns-b"), false, true, {"ns-a", false}},
        {"", std::string("ns-b"), false, true, {"ns-b", false}},
        {"", std::nullopt, false, true, {"", false}},  // still looking: reading fails
        {"", std::nullopt, true, true, {"", true}},
        {"", std::nullopt, true, false, {"", false}},
        {"ns-a", std::nullopt, true, true, {"ns-a", false}},
    };
    // The flag in the result is true in one case alone: nothing configured, nothing found, none
    // exists, and the chain has queues. A configured name wins even when none_exists is set.
    for (const auto& c : cases) {
        EXPECT_EQ(queue_source(c.configured, c.found, c.none_exists, c.has_queues), c.source)
            << c.configured << " " << c.found.value_or("-") << " " << c.none_exists;
    }
}

}  // namespace
}  // namespace zolm::services
