// The health checks with the fake az: findings with their fixes, reads that failed shown as such,
// and a failing re-run above the previous results.

#include "features/health_check/health_check_panel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/panel_host.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using testing::below_with_class;
using testing::FakeAz;
using testing::row_texts;
using testing::rules;
using ui::testing::DomNode;
using ui::testing::TestHost;

// Two apps have a principal id and "fa-plain" has none, so the identity check has no roles to look
// up for it and counts it apart.
json apps_rule() {
    return {{"prefix", {"functionapp", "list"}},
            {"stdout_json", json::array({testing::function_app_site("fa-orders", "Running", "p-1"),
                                         testing::function_app_site("fa-billing", "Running", "p-2"),
                                         testing::function_app_site("fa-plain", "Running")})}};
}

// The flag ties the answer to one app. A rule for the same command without the flag fits the
// remaining apps, so it has to stand after these: the fake takes the first rule that fits.
json settings_of(const std::string& app, json settings) {
    return {{"prefix", {"webapp", "config", "appsettings", "list"}},
            {"flags", {{"--name", app}}},
            {"stdout_json", std::move(settings)}};
}

// Fails as az does, with the text on stderr and exit code 1. The line break added here does not
// appear in the texts the panel shows.
json failing(std::vector<std::string> prefix, const std::string& error) {
    return {{"prefix", std::move(prefix)}, {"stderr", error + "\n"}, {"exit", 1}};
}

// Each test sets up its fake az first and mounts afterwards, because mounting already runs the
// checks. Card 0 holds the app settings check and card 1 the identity check.
class HealthCheckPanelTest : public ::testing::Test {
  protected:
    TestHost& mount(std::string store) {
        auto config = testing::test_profile();
        config.app_config_store = std::move(store);
        host_ = testing::mount_panel(HealthCheckPanel, HealthCheckPanelProps{config});
        return *host_;
    }
    // The card is looked up on every call, so the helpers read the page as it stands after a
    // re-run. at() throws when the card is not there.
    DomNode* card(std::size_t i) { return host_->dom().by_class("app-card").at(i); }
    std::vector<std::string> summary(std::size_t i) {
        std::vector<std::string> items;
        for (DomNode* item : below_with_class(card(i), "summary-item"))
            items.push_back(item->text_content());
        return items;
    }
    // Gives "" when the card shows no error, so a missing error fails a comparison instead of
    // crashing the test.
    std::string error(std::size_t i) {
        auto found = below_with_class(card(i), "az-error");
        return found.empty() ? "" : found.front()->text_content();
    }

    std::unique_ptr<TestHost> host_;
};

TEST_F(HealthCheckPanelTest, FailedReadsAreShownAsSuchNeverAsPassesOrFindings) {
    // The order of the rules decides who fails. The settings of "fa-orders" and "fa-plain" are
    // answered by name, which leaves "fa-billing" to the general failure. In the same way the
    // roles of "p-1" are answered and those of "p-2" fall through to the refusal.
    FakeAz az(rules({
        apps_rule(),
        failing({"appconfig", "kv", "list"}, "ERROR: Forbidden by the store"),
        settings_of("fa-orders",
                    json::array({{{"name", "Mode"}, {"value", "fast"}},
                                 {{"name", "Storage"},
                                  {"value", "DefaultEndpointsProtocol=https;AccountName=st1"}}})),
        settings_of("fa-plain", json::array()),
        failing({"webapp", "config", "appsettings", "list"}, "ERROR: AuthorizationFailed"),
        {{"prefix", {"role", "assignment", "list"}},
         {"flags", {{"--assignee", "p-1"}}},
         {"stdout_json",
          json::array({testing::role_assignment("p-1", "Reader", "/subscriptions/s")})}},
        failing({"role", "assignment", "list"}, "ERROR: Insufficient privileges"),
    }));
    mount("appcs-int");

    // Mode has no expected value to compare with (the store could not be read): no pass.
    EXPECT_EQ(summary(0),
              (std::vector<std::string>{"Passed: 0", "Failed: 1", "Could not read: 2"}));
    // The columns are app, key, issue and fix. The store's row has no app and names the store in
    // the key column, and it stands before the rows of the apps. Rows for failed reads offer no
    // fix.
    const auto settings_rows = row_texts(card(0));
    ASSERT_EQ(settings_rows.size(), 3u);
    EXPECT_EQ(settings_rows[0],
              (std::vector<std::string>{
                  "", "appcs-int",
                  "Could not read App Configuration: ERROR: Forbidden by the store", ""}));
    EXPECT_EQ(settings_rows[1][0], "fa-orders");
    // This finding needs no store: the live value has an AccountName but no AccountKey, which is
    // enough to call it incomplete. It is the one failure counted above; the two unreadable items
    // are the store and "fa-billing".
    EXPECT_EQ(settings_rows[1][2], "Partial connection string — missing 'AccountKey='");
    EXPECT_EQ(
        settings_rows[2],
        (std::vector<std::string>{"fa-billing", "",
                                  "Could not read app settings: ERROR: AuthorizationFailed", ""}));

    // Each of the three apps lands in a different count: "fa-orders" has the Reader role, the
    // roles of "fa-billing" were refused, and "fa-plain" has no identity. A refused read must not
    // count as an identity without roles, so Failed stays 0.
    EXPECT_EQ(summary(1), (std::vector<std::string>{"Passed: 1", "Failed: 0", "Could not read: 1",
                                                    "No managed identity: 1"}));
    EXPECT_EQ(row_texts(card(1)),
              (std::vector<std::vector<std::string>>{
                  {"fa-billing", "p-2",
                   "Could not read role assignments: ERROR: Insufficient privileges", ""}}));
}

TEST_F(HealthCheckPanelTest, FindingsCarryPasteSafeFixesAndAFailedRerunKeepsThem) {
    FakeAz az(rules({
        apps_rule(),
        {{"prefix", {"appconfig", "kv", "list"}},
         {"stdout_json", json::array({testing::app_config_key_value("Mode", "fast; reboot"),
                                      testing::app_config_key_value("ApiKey", "k-123")})}},
        settings_of("fa-orders", json::array({{{"name", "Mode"}, {"value", "slow"}},
                                              {{"name", "ApiKey"}, {"value", "k-123"}}})),
        settings_of("fa-billing", json::array({{{"name", "Mode"}, {"value", "fast; reboot"}}})),
        settings_of("fa-plain", json::array({{{"name", "Mode"}, {"value", "fast; reboot"}}})),
        {{"prefix", {"role", "assignment", "list"}}, {"stdout_json", json::array()}},
    }));
    mount("appcs-int");
    // Two expected keys on three apps make six checks. ApiKey on "fa-orders" and Mode on the other
    // two pass; the wrong Mode and the two missing ApiKeys fail. With every read answered, the
    // summary has no "Could not read" item.
    EXPECT_EQ(summary(0), (std::vector<std::string>{"Passed: 3", "Failed: 3"}));
    const auto rows = row_texts(card(0));
    // The semicolon in the stored value would end the command when pasted, so the pair is quoted
    // as a whole. ApiKey shows a placeholder for its value, quoted too because a shell reads < and
    // > as redirections.
    const std::vector<std::vector<std::string>> expected = {
        {"fa-orders", "Mode", "Live value differs from App Configuration",
         "az webapp config appsettings set --resource-group rg-int --name fa-orders --settings "
         "'Mode=fast; reboot'"},
        {"fa-billing", "ApiKey", "Expected in App Configuration but not set live",
         "az webapp config appsettings set --resource-group rg-int --name fa-billing --settings "
         "'ApiKey=<secret-value>'"},
        {"fa-plain", "ApiKey", "Expected in App Configuration but not set live",
         "az webapp config appsettings set --resource-group rg-int --name fa-plain --settings "
         "'ApiKey=<secret-value>'"},
    };
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], expected[0]);
    EXPECT_EQ(rows[1], expected[1]);
    EXPECT_NE(card(0)->text_content().find("Passed: 3"), std::string::npos);
    // Searches the whole page, not just the card: the secret is in the store's answer and in the
    // live settings of "fa-orders", and must show up nowhere.
    EXPECT_EQ(host_->dom().root().text_content().find("k-123"), std::string::npos);

    // The listing now fails: the error shows above the earlier table, which stays.
    az.set_scenario(rules({failing({"functionapp", "list"}, "ERROR: session expired")}));
    // The button is fetched anew for each step, so each check sees the element as last rendered.
    host_->click(below_with_class(card(0), "icon-refresh-btn").front());
    // Checked before settle(), while the re-run is still out: the disabled button keeps a second
    // run from being started on top of it.
    EXPECT_TRUE(
        below_with_class(card(0), "icon-refresh-btn").front()->attr("disabled").has_value());
    host_->settle();
    EXPECT_EQ(error(0), "ERROR: session expired");
    // The rows are those of the first run; a failed listing must not empty the table.
    EXPECT_EQ(row_texts(card(0)).size(), 3u);
    // The button has to come back after a failure as well, or the check could not be tried again.
    EXPECT_FALSE(
        below_with_class(card(0), "icon-refresh-btn").front()->attr("disabled").has_value());
}

}  // namespace
}  // namespace zolm::features
