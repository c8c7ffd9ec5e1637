// The resource health view with the fake az and a profile folder: the cache shown at once, the
// poll on the virtual clock with its back-off, and one refresh at a time.

#include "features/resource_health/resource_health_panel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "../../support/fake_az.hpp"
#include "../../support/panel_host.hpp"
#include "../../support/temp_dir.hpp"
#include "records/resource_health.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using std::chrono::seconds;
using testing::FakeAz;
using testing::rules;
using ui::testing::DomNode;
using ui::testing::TestHost;

json healthy_group(long delay_ms = 0) {
    json listing = {{"prefix", {"resource", "list"}},
                    {"stdout_json", json::array({{{"name", "fa-orders"},
                                                  {"type", "Microsoft.Web/sites"},
                                                  {"id",
                                                   "/subscriptions/s/resourceGroups/rg/providers/"
                                                   "Microsoft.Web/sites/fa-orders"}}})}};
    if (delay_ms > 0) listing["delay_ms"] = delay_ms;
    return rules({listing,
                  {{"prefix", {"resource", "show"}}, {"stdout", "Running\n"}},
                  {{"prefix", {"rest"}}, {"stdout", "Degraded\n"}}});
}

json throttled() {
    return rules({{{"prefix", {"resource", "list"}},
                   {"stderr", "ERROR: (TooManyRequests) 429 Too Many Requests\n"},
                   {"exit", 1}}});
}

class ResourceHealthPanelTest : public ::testing::Test {
  protected:
    TestHost& mount(bool settle = true) {
        host_ = testing::mount_panel(ResourceHealthPanel,
                                     ResourceHealthPanelProps{testing::test_profile()}, settle);
        return *host_;
    }
    std::string text_of(const char* cls) { return testing::first_text(*host_, cls); }
    // The header's texts: freshness label and back-off mark.
    std::string header() { return text_of("view-header"); }
    std::vector<std::vector<std::string>> rows() {
        return testing::row_texts(&host_->dom().root());
    }
    std::size_t listings(const FakeAz& az) {
        return az.argvs_starting({"resource", "list"}).size();
    }

    testing::TempDataRoots roots_;
    std::unique_ptr<TestHost> host_;
};

TEST_F(ResourceHealthPanelTest, WithoutACacheItDiscoversThenShowsAndSavesTheTable) {
    FakeAz az(healthy_group(300));
    mount(false);
    EXPECT_EQ(text_of("loading-note"), "Discovering resources…");
    host_->settle();
    EXPECT_EQ(
        rows(),
        (std::vector<std::vector<std::string>>{{"fa-orders", "sites", "Running", "Degraded"}}));
    EXPECT_NE(header().find("s ago · auto-refreshes every 45s"), std::string::npos) << header();
    const auto saved = records::load_resource_health_cache("sub-1", "rg-int", "la-int");
    ASSERT_EQ(saved.rows.size(), 1u);
    EXPECT_EQ(saved.rows[0].state, "Running");
    EXPECT_GT(saved.last_fetched, 0u);
}

TEST_F(ResourceHealthPanelTest, TheCacheShowsAtOnceAndAFailureHidesItsTable) {
    records::save_resource_health_cache(
        "sub-1", "rg-int", "la-int",
        {{{"cached-app", "Microsoft.Web/sites", "Stopped", "Available", 1}}, 1000});
    FakeAz az(rules({{{"prefix", {"resource", "list"}},
                      {"stderr", "ERROR: AuthorizationFailed\n"},
                      {"exit", 1}}}));
    mount(false);
    EXPECT_EQ(rows(),
              (std::vector<std::vector<std::string>>{{"cached-app", "sites", "Stopped", "Up"}}));
    EXPECT_NE(header().find("auto-refreshes every 45s"), std::string::npos);
    host_->settle();
    EXPECT_EQ(text_of("az-error"), "ERROR: AuthorizationFailed");
    EXPECT_TRUE(rows().empty());
    // Not a throttle: no back-off.
    EXPECT_EQ(header().find("backing off"), std::string::npos);
}

TEST_F(ResourceHealthPanelTest, ThrottlingBacksThePollOffAndASuccessResetsIt) {
    records::save_resource_health_cache(
        "sub-1", "rg-int", "la-int",
        {{{"cached-app", "Microsoft.Web/sites", "Running", "Available", 1}}, 1000});
    FakeAz az(throttled());
    mount();  // the refresh of the mount: back-off 45
    EXPECT_EQ(listings(az), 1u);
    EXPECT_NE(header().find("auto-refreshes every 90s"), std::string::npos) << header();
    EXPECT_NE(header().find("backing off"), std::string::npos);

    // The poll's first sleep began before that refresh ended: 45 s. Each later sleep begins once
    // its refresh has ended (seen within a quarter second) and lasts 45 s plus the back-off.
    struct Step {
        seconds wait;
        std::size_t listings;
        const char* interval;
    };
    const std::vector<Step> steps = {
        {seconds(45), 2, "every 135s"},   // back-off 90
        {seconds(135), 2, "every 135s"},  // not yet
        {seconds(1), 3, "every 225s"},    // back-off 180
        {seconds(225), 4, "every 345s"},  // back-off 300
        {seconds(345), 5, "every 345s"},  // stays at 300
    };
    for (const auto& step : steps) {
        host_->advance(step.wait);
        EXPECT_EQ(listings(az), step.listings) << "after " << host_->now().count() << " ms";
        EXPECT_NE(header().find(step.interval), std::string::npos) << header();
    }
    az.set_scenario(healthy_group());
    host_->advance(seconds(345));
    EXPECT_EQ(listings(az), 6u);
    EXPECT_NE(header().find("auto-refreshes every 45s"), std::string::npos) << header();
    EXPECT_EQ(header().find("backing off"), std::string::npos);
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0][0], "fa-orders");
}

TEST_F(ResourceHealthPanelTest, OneRefreshAtATime) {
    FakeAz az(healthy_group(300));
    mount(false);
    // The mount's refresh is running: the button is disabled and a click starts nothing.
    DomNode* refresh = host_->dom().by_class("icon-refresh-btn").front();
    EXPECT_TRUE(refresh->attr("disabled").has_value());
    host_->click(refresh);
    host_->settle();
    EXPECT_EQ(listings(az), 1u);
    // Once it ended, a click refreshes again.
    refresh = host_->dom().by_class("icon-refresh-btn").front();
    EXPECT_FALSE(refresh->attr("disabled").has_value());
    host_->click(refresh);
    host_->settle();
    EXPECT_EQ(listings(az), 2u);
}

}  // namespace
}  // namespace zolm::features
