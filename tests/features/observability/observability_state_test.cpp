// The observability view's plain values: the cost text, the kept lines, the pane and what a tail
// that ended by itself reports.

#include "features/observability/observability_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolm::features {
namespace {

TEST(ObservabilityState, CostText) {
    struct Case {
        double total;
        const char* currency;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {1234.5, "EUR", "1234.50 EUR"},  {0.0, "USD", "0.00 USD"},
        {-12.5, "USD", "-12.50 USD"},  // credits
        {0.004, "GBP", "0.00 GBP"},      {0.006, "GBP", "0.01 GBP"},
        {1e7, "JPY", "10000000.00 JPY"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(month_cost_text({c.total, c.currency, {}}), c.shown) << c.total;
    }
    // Amounts in two currencies are shown each on its own.
    EXPECT_EQ(month_cost_text({100.5, "EUR", {{3.25, "USD"}, {0.0, "GBP"}}}),
              "100.50 EUR + 3.25 USD + 0.00 GBP");
}

TEST(ObservabilityState, KeepsTheNewestLinesAcrossBatches) {
    std::deque<std::string> kept;
    std::vector<std::string> first, second;
    for (int i = 1; i <= 450; ++i)
        first.push_back(std::to_string(i));
    for (int i = 451; i <= 600; ++i)
        second.push_back(std::to_string(i));
    keep_newest_lines(kept, first);
    EXPECT_EQ(kept.size(), 450u);
    keep_newest_lines(kept, second);
    ASSERT_EQ(kept.size(), kTailKeptLines);
    EXPECT_EQ(kept.front(), "101");
    EXPECT_EQ(kept.back(), "600");
}

TEST(ObservabilityState, PaneText) {
    EXPECT_EQ(log_pane_text({}, false), "Pick a Function App above to start tailing its logs.");
    EXPECT_EQ(log_pane_text({}, true), "Waiting for log output…");
    // Empty lines are lines too.
    EXPECT_EQ(log_pane_text({"", "b", ""}, true), "\nb\n");
    EXPECT_EQ(log_pane_text({"a\rb"}, false), "a\rb");
}

TEST(ObservabilityState, WhatATailThatEndedReports) {
    using services::StreamEnd;
    struct Case {
        const char* name;
        StreamEnd end;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {"clean exit", {0, false, {"WARNING: chatter"}}, std::nullopt},
        {"killed by us", {-1, true, {"whatever"}}, std::nullopt},
        {"killed by us after an error", {3, true, {}}, std::nullopt},
        {"failed with an error stream",
         {1, false, {"WARNING: x", "ERROR: Please run 'az login'"}},
         "The log tail ended with exit code 1:\nWARNING: x\nERROR: Please run 'az login'"},
        {"failed silently",
         {2, false, {}},
         "The log tail ended with exit code 2 and wrote nothing to its error stream."},
        {"ended by someone else's signal",
         {-1, false, {"Killed"}},
         "The log tail was ended by a signal:\nKilled"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tail_failure_text(c.end), c.text) << c.name;
    }
}

}  // namespace
}  // namespace zolm::features
