// The app settings panel against the fake az: drift rows per app, an app whose settings cannot be
// read, secret-looking values hidden until revealed, and resets that fail or succeed.

#include "features/app_settings/app_settings_panel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/app_config_reads.hpp"
#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/function_app_reads.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using testing::FakeAz;
using testing::rules;
using ui::testing::DomNode;
using ui::testing::TestHost;
using Argv = std::vector<std::string>;

// Both the store's StorageConn and the live setting of fa-orders hold this one constant, so their
// row compares equal. The first test also searches the page for it, so the stored text and the
// searched text cannot drift apart.
const std::string kConn =
    "Endpoint=sb://sb-int.servicebus.windows.net/"
    ";SharedAccessKeyName=Root;SharedAccessKey=a2V5PQ==";
// The store's value for QueueName, while the live one is "orders-old". It is shown in clear in the
// expected column, and a reset has to hand it to az as this reference, not as the secret it points
// to.
const std::string kVaultRef = "@Microsoft.KeyVault(VaultName=kv-int;SecretName=queue)";

// These commands serve twice: as keys of the fake's rules and as the expected entries when a test
// compares the calls that were made.
const Argv kApps = testing::function_app_list_argv("sub-1", "rg-int");
const Argv kStore = testing::app_config_list_argv("sub-1", "appcs-int");
// Only the start of the reset command. The call adds "--settings" and one more argument that the
// test does not spell out, so the rule matches by prefix and the test expects this length plus
// two.
const Argv kSetOrders{"webapp", "config",           "appsettings", "set",    "--subscription",
                      "sub-1",  "--resource-group", "rg-int",      "--name", "fa-orders"};

Argv settings_of(const std::string& app) {
    return {"webapp",           "config", "appsettings", "list", "--subscription", "sub-1",
            "--resource-group", "rg-int", "--name",      app,    "--output",       "json"};
}

// The store and fa-orders share three names: StorageConn and DbPassword with equal values,
// QueueName with different ones. NewTopic and EmptyVal are only in the store, Plain and SvcApiKey
// only live, which makes 3 + 2 + 2 = 7 rows. The write rule fails on its first call and answers
// "[]" after that, so one scenario serves both the failed and the successful reset.
json scenario() {
    return rules({
        {{"argv", kApps},
         {"stdout_json",
          json::array(
              {testing::function_app_site("fa-orders", "Running", {}, "sub-1", "rg-int"),
               testing::function_app_site("fa-broken", "Running", {}, "sub-1", "rg-int")})}},
        {{"argv", kStore},
         {"stdout_json", json::array({testing::app_config_key_value("QueueName", kVaultRef),
                                      testing::app_config_key_value("StorageConn", kConn),
                                      testing::app_config_key_value("NewTopic", "v"),
                                      testing::app_config_key_value("DbPassword", "hunter2"),
                                      testing::app_config_key_value("EmptyVal", "")})}},
        {{"argv", settings_of("fa-orders")},
         {"stdout_json", json::array({{{"name", "StorageConn"}, {"value", kConn}},
                                      {{"name", "QueueName"}, {"value", "orders-old"}},
                                      {{"name", "Plain"}, {"value", "x"}},
                                      {{"name", "DbPassword"}, {"value", "hunter2"}},
                                      {{"name", "SvcApiKey"}, {"value", "abc-123"}}})}},
        {{"argv", settings_of("fa-broken")},
         {"stderr", "ERROR: (AuthorizationFailed) no access to config/appsettings\n"},
         {"exit", 1}},
        {{"prefix", kSetOrders},
         {"fail_first", 1},
         {"fail_stderr", "ERROR: (Conflict) the site is being updated\n"},
         {"stdout", "[]"}},
    });
}

class AppSettingsPanelTest : public ::testing::Test {
  protected:
    // Call this after the test has created its FakeAz: settling runs the panel's first reads, and
    // they must find the fake. On return those reads have ended and the cards can be examined.
    TestHost& mount(std::string store = "appcs-int") {
        records::AzConfig config;
        config.subscription = "sub-1";
        config.resource_group = "rg-int";
        config.app_config_store = std::move(store);
        // The config is captured by copy because the host lives on in host_ after this local is
        // gone.
        host_ = std::make_unique<TestHost>([config] {
            return ui::component(AppSettingsPanel, AppSettingsPanelProps{config},
                                 "AppSettingsPanel");
        });
        host_->settle();
        return *host_;
    }
    // Valid only after mount, which creates the host; until then host_ is null.
    TestHost& host() { return *host_; }

    // Finds a card by the first element of its header, which holds the app's name. Returns null
    // when no card has that name, which the reset test uses to show that the cards are gone.
    DomNode* card(const std::string& app) {
        for (DomNode* c : host().dom().by_class("app-card"))
            if (c->children.at(0)->children.at(0)->text_content() == app) return c;
        return nullptr;
    }
    // Each row of a card as its cells' texts.
    std::vector<std::vector<std::string>> rows(const std::string& app) {
        // The result is empty both for a card without rows and for a card that is not there, so a
        // test that expects no rows must first check that the card exists.
        std::vector<std::vector<std::string>> out;
        DomNode* c = card(app);
        if (!c) return out;
        for (DomNode* row : host().dom().find_all([](const DomNode& n) { return n.tag == "tr"; })) {
            if (!row->has_class("data-row")) continue;
            bool inside = false;
            // Climbs from the row to the root; the row belongs to this card if the card is met on
            // the way. The search above covers the whole page and so also returns other apps'
            // rows.
            for (DomNode* up = row; up; up = up->parent)
                inside |= up == c;
            if (!inside) continue;
            std::vector<std::string> cells;
            // Text nodes between the cells are skipped, so that an index into the result is a
            // column number.
            for (DomNode* cell : row->children)
                if (cell->kind == DomNode::Kind::Element) cells.push_back(cell->text_content());
            out.push_back(std::move(cells));
        }
        return out;
    }

  private:
    std::unique_ptr<TestHost> host_;
};

// The cells are name, live value, expected value, mark and button. Rows come sorted by name, not
// in the order az listed them, and later index lookups rely on that. "Show••••••••" is the reveal
// button's label followed by the mask.
TEST_F(AppSettingsPanelTest, UnreadableAppHasNoRowsAndSecretsStayHidden) {
    FakeAz az(scenario());
    mount();
    using Cells = std::vector<std::string>;
    // A value under a secret-sounding name is hidden even when the value alone looks harmless;
    // "—" is for a value that is not there, an empty one shows empty.
    EXPECT_EQ(rows("fa-orders"),
              (std::vector<Cells>{{"DbPassword", "Show••••••••", "Show••••••••", "=", ""},
                                  {"EmptyVal", "—", "", "MISSING", "Reset to expected"},
                                  {"NewTopic", "—", "v", "MISSING", "Reset to expected"},
                                  {"Plain", "x", "—", "—", ""},
                                  {"QueueName", "orders-old", kVaultRef, "≠", "Reset to expected"},
                                  {"StorageConn", "Show••••••••", "Show••••••••", "=", ""},
                                  {"SvcApiKey", "Show••••••••", "—", "—", ""}}));
    // The hidden values are in no text and no tooltip either.
    for (const std::string& secret : {kConn, std::string("hunter2"), std::string("abc-123")}) {
        // The title is checked beside the text because a tooltip is an attribute and no part of
        // the text content; nodes without a title count as having an empty one.
        EXPECT_EQ(host()
                      .dom()
                      .find_all([&](const DomNode& n) {
                          return n.attr("title").value_or("").find(secret) != std::string::npos ||
                                 n.text_content().find(secret) != std::string::npos;
                      })
                      .size(),
                  0u)
            << secret;
    }

    // Unreadable: its error, no rows, no reset button; never one Missing row per expected key.
    DomNode* broken = card("fa-broken");
    // Stops the test here if the card is missing, since the next lines dereference it.
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->children.at(0)->children.at(1)->text_content(), "unreadable");
    // The fake's stderr ends in a line break, which the panel's message no longer has.
    EXPECT_EQ(broken->children.at(1)->text_content(),
              "Settings unreadable: ERROR: (AuthorizationFailed) no access to config/appsettings");
    EXPECT_TRUE(rows("fa-broken").empty());

    // Reveal is per value: the live one shows, the expected one of the same row stays hidden.
    host().click(host().dom().by_text("button", "Show"));
    // The button pressed was the live cell of the first row: its label turned to "Hide" and
    // "hunter2" follows it.
    EXPECT_EQ(rows("fa-orders")[0], (Cells{"DbPassword", "Hidehunter2", "Show••••••••", "=", ""}));
    // The whole list of calls is compared, so this also shows that revealing a value reads nothing
    // again and that the failed read of fa-broken was not repeated.
    EXPECT_EQ(az.argvs(), (std::vector<Argv>{kApps, kStore, settings_of("fa-orders"),
                                             settings_of("fa-broken")}));
}

TEST_F(AppSettingsPanelTest, ResetFailureIsReportedAndSuccessReloads) {
    FakeAz az(scenario());
    mount();
    // The reset buttons share one label, so the right one is found by its tooltip. That shows the
    // command with a placeholder where the value would be.
    auto reset_queue = [&] {
        for (DomNode* b : host().dom().by_class("btn")) {
            if (b->attr("title") ==
                "az webapp config appsettings set --name fa-orders --resource-group rg-int "
                "--settings QueueName=<expected value>")
                return host().click(b);
        }
        // FAIL returns from the lambda, not from the test, so the checks after the call still run.
        FAIL() << "no reset button for QueueName";
    };
    reset_queue();
    // Looked at before settling, while the write is still under way. Row 4 is QueueName:
    // DbPassword, EmptyVal, NewTopic and Plain sort before it.
    EXPECT_EQ(rows("fa-orders")[4].back(), "Resetting…");
    host().settle();
    const auto errors = host().dom().by_class("az-error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->text_content(), "ERROR: (Conflict) the site is being updated");
    // The error stands in place of the cards, which also takes away fa-broken's own error; that is
    // why exactly one is counted above. The refresh below brings the cards and their buttons back.
    EXPECT_EQ(card("fa-orders"), nullptr);

    host().click(host().dom().by_class("icon-refresh-btn").at(0));
    host().settle();
    reset_queue();
    host().settle();
    // The Key Vault reference went to az unchanged, through the private file, and the panel
    // read everything again.
    const auto calls = az.calls();
    std::vector<json> writes;
    // In "webapp config appsettings set" the verb is the fourth argument, so index 3 tells the
    // writes from the reads of the same settings.
    for (const auto& call : calls)
        if (call["argv"][3] == "set") writes.push_back(call);
    // One write per click: the refused one was not retried by itself.
    ASSERT_EQ(writes.size(), 2u);
    for (const auto& write : writes) {
        const auto argv = write["argv"].get<Argv>();
        // Must hold before the comparison and the index below, which would otherwise run past the
        // end of a shorter command.
        ASSERT_EQ(argv.size(), kSetOrders.size() + 2);
        EXPECT_TRUE(std::equal(kSetOrders.begin(), kSetOrders.end(), argv.begin()));
        EXPECT_EQ(argv[kSetOrders.size()], "--settings");
        // The file names the one setting being reset, so the app's other settings are not part of
        // the write.
        EXPECT_EQ(json::parse(write["files"][0]["text"].get<std::string>()),
                  (json{{"QueueName", kVaultRef}}));
    }
    // One listing each for the mount, the refresh and the reload after the successful reset. The
    // failed reset caused none, or there would be four.
    EXPECT_EQ(az.argvs_starting({"functionapp", "list"}).size(), 3u);
    EXPECT_TRUE(host().dom().by_class("az-error").size() == 1u);  // fa-broken's only
}

// A store name of blanks counts as no store. Rows then have four cells, without the button column,
// and NewTopic and EmptyVal are gone because only the store knows them.
TEST_F(AppSettingsPanelTest, WithoutAStoreNothingIsExpectedOrReset) {
    FakeAz az(scenario());
    mount("   ");
    EXPECT_NE(host().dom().by_class("panel-note").size(), 0u);
    using Cells = std::vector<std::string>;
    EXPECT_EQ(rows("fa-orders"), (std::vector<Cells>{{"DbPassword", "Show••••••••", "—", ""},
                                                     {"Plain", "x", "—", ""},
                                                     {"QueueName", "orders-old", "—", ""},
                                                     {"StorageConn", "Show••••••••", "—", ""},
                                                     {"SvcApiKey", "Show••••••••", "—", ""}}));
    // The store is not asked at all, so the blank name does not reach az.
    EXPECT_TRUE(az.argvs_starting({"appconfig"}).empty());
}

}  // namespace
}  // namespace zolm::features
