// The resource health view's plain values: badges, the poll's back-off and the labels.

#include "features/resource_health/resource_health_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolm::features {
namespace {

TEST(ResourceHealthState, StateBadges) {
    struct Case {
        const char* state;
        Badge badge;
    };
    const std::vector<Case> cases = {
        {"Running", {"Running", "badge-active"}},
        {"Succeeded", {"Succeeded", "badge-active"}},
        {"Active", {"Active", "badge-active"}},
        {"Enabled", {"Enabled", "badge-active"}},
        {"Stopped", {"Stopped", "badge-disabled"}},
        {"Paused", {"Paused", "badge-disabled"}},
        {"Disabled", {"Disabled", "badge-disabled"}},
        {"", {"Unknown", "no-data"}},
        {"Unknown", {"Unknown", "no-data"}},
        {"running", {"running", "count-errors has-errors"}},  // exact, case-sensitive
        {"Failed", {"Failed", "count-errors has-errors"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(state_badge(c.state), c.badge) << c.state;
    }
}

TEST(ResourceHealthState, HealthBadges) {
    struct Case {
        const char* availability;
        Badge badge;
    };
    const std::vector<Case> cases = {
        {"Available", {"Up", "badge-active"}},
        {"Degraded", {"Degraded", "count-errors has-errors"}},
        {"Unavailable", {"Down", "count-errors has-errors"}},
        {"", {"Unknown", "no-data"}},
        {"Unknown", {"Unknown", "no-data"}},
        {"available", {"available", "no-data"}},
        {"Maintenance", {"Maintenance", "no-data"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(health_badge(c.availability), c.badge) << c.availability;
    }
}

TEST(ResourceHealthState, BackOffGrowsWhileThrottledAndHoldsOtherwise) {
    std::vector<std::uint64_t> seen;
    std::uint64_t backoff = 0;
    for (int i = 0; i < 5; ++i) {
        backoff = next_backoff(backoff, true);
        seen.push_back(backoff);
    }
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{45, 90, 180, 300, 300}));
    EXPECT_EQ(next_backoff(180, false), 180u);
    EXPECT_EQ(next_backoff(0, false), 0u);
}

TEST(ResourceHealthState, Labels) {
    struct Case {
        std::uint64_t now;
        std::uint64_t fetched;
        const char* text;
    };
    const std::vector<Case> cases = {
        {1000, 1000, "Updated 0s ago"}, {1059, 1000, "Updated 59s ago"},
        {1060, 1000, "Updated 1m ago"}, {1000 + 3 * 3600, 1000, "Updated 180m ago"},
        {900, 1000, "Updated 0s ago"},  // a clock behind the fetch
    };
    for (const auto& c : cases) {
        EXPECT_EQ(updated_age_text(c.now, c.fetched), c.text);
    }
    EXPECT_EQ(short_resource_type("Microsoft.Web/sites"), "sites");
    EXPECT_EQ(short_resource_type("Microsoft.Web/sites/slots"), "slots");
    EXPECT_EQ(short_resource_type("plain"), "plain");
    EXPECT_EQ(short_resource_type("Microsoft.Web/"), "");
}

}  // namespace
}  // namespace zolm::features
