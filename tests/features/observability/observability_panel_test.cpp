// The observability view with the fake az: the cost card, the app list and the live log tail
// (streamed lines, a hang, a failure with an error stream, Stop, a newer tail, the view's end).

#include "features/observability/observability_panel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/panel_host.hpp"
#include "../../support/temp_dir.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using testing::FakeAz;
using testing::rules;
using ui::testing::DomNode;
using ui::testing::TestHost;

// A scenario rule that answers the app listing with one running site per name.
json list_apps(std::vector<std::string> names) {
    json apps = json::array();
    for (const auto& name : names)
        apps.push_back(testing::function_app_site(name, "Running"));
    return {{"prefix", {"functionapp", "list"}}, {"stdout_json", apps}};
}

// The group's cost this month, one row per currency as Cost Management answers it.
json cost_rows() {
    // The answer holds a single row, which the cost card is expected to show with two decimals as
    // "1234.50 EUR".
    return testing::cost_query_rule(
        testing::cost_query_answer(json::array({{1234.5, "EUR"}}), nullptr, "sub-1", "rg-int"),
        "sub-1", "rg-int");
}

// The tail of one app: its lines, then whatever else the rule says.
json tail_of(const std::string& app, json rule) {
    // The rule is taken by value and completed here, so a test states only how the tail behaves.
    // The --name flag binds it to one app, which lets two tails in one scenario answer
    // differently.
    rule["prefix"] = {"webapp", "log", "tail"};
    rule["flags"] = {{"--name", app}};
    return rule;
}

// Counts from 1, so the last line carries the count itself and a test can wait for it.
std::vector<std::string> numbered(const std::string& stem, int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i)
        lines.push_back(stem + std::to_string(i));
    return lines;
}

// Holds one mounted view per test. Each test sets up its FakeAz first and then calls mount(),
// because the view starts reading as soon as it is shown; host() and the helpers built on it need
// that mount.
class ObservabilityPanelTest : public ::testing::Test {
  protected:
    // Mounting again replaces the previous view, which lets a table-driven test use a fresh one
    // for each case.
    TestHost& mount() {
        host_ = testing::mount_panel(ObservabilityPanel,
                                     ObservabilityPanelProps{testing::test_profile()});
        return *host_;
    }
    TestHost& host() { return *host_; }

    // Runs the window's posted work until `done` holds (real time: the tail is a real child).
    bool pump_until(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(120)) {
        // A steady clock keeps the limit right even if the system time is changed during the wait.
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            // Posted work runs before the condition is checked, and the condition before the
            // deadline, so it is tested at least once. It may be called many times, which one test
            // uses to record every state it sees.
            host().settle();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::string pane() { return text_of("log-tail-pane"); }
    std::string text_of(const char* cls) { return testing::first_text(host(), cls); }
    // Gives null when there is no such button; the tests use that to tell that no tail is running.
    DomNode* button(const std::string& label) { return host().dom().by_text("button", label); }
    bool pane_has(const std::string& line) { return pane().find(line) != std::string::npos; }
    // The pid of the n-th tail child (from the fake's log of its calls).
    int tail_pid(const FakeAz& az, std::size_t n) {
        std::vector<int> pids;
        for (const auto& call : az.calls()) {
            const auto argv = call["argv"].get<std::vector<std::string>>();
            // The size check comes first because other calls may have too few arguments to index.
            if (argv.size() > 2 && argv[0] == "webapp" && argv[2] == "tail") {
                pids.push_back(call["pid"].get<int>());
            }
        }
        // n counts from 0 in the order of the calls. With fewer tails than that the result is -1,
        // which is no process, so callers check for a positive pid where it matters.
        return n < pids.size() ? pids[n] : -1;
    }

    std::unique_ptr<TestHost> host_;
};

TEST_F(ObservabilityPanelTest, CostAndAppListLoadOnceShown) {
    FakeAz az(rules({list_apps({"fa-orders", "fa-billing"}), cost_rows()}));
    mount();
    EXPECT_EQ(text_of("count-ok"), "1234.50 EUR");
    ASSERT_NE(button("fa-orders"), nullptr);
    ASSERT_NE(button("fa-billing"), nullptr);
    // Loading the list starts no tail: the pane shows its prompt and there is no Stop button until
    // an app is picked.
    EXPECT_EQ(pane(), "Pick a Function App above to start tailing its logs.");
    EXPECT_EQ(button("Stop"), nullptr);
}

TEST_F(ObservabilityPanelTest, FailedReadsShowTheirErrorsAndEmptyGroupsSaySo) {
    struct Case {
        const char* name;
        json scenario;
        const char* cost_error;  // "" when the cost reads
        const char* log_card;    // the log card's message
    };
    // The first case has a good but empty listing, the second has both commands failing. The two
    // cards are checked separately, since one read can fail while the other succeeds.
    const std::vector<Case> cases = {
        {"no apps", rules({{{"prefix", {"functionapp", "list"}}, {"stdout", "[]"}}, cost_rows()}),
         "", "No function apps found in this resource group."},
        {"both fail",
         rules({{{"prefix", {"functionapp", "list"}}, {"stderr", "ERROR: denied\n"}, {"exit", 1}},
                {{"prefix", {"rest", "--method", "POST"}},
                 {"stderr", "ERROR: no usage rights\n"},
                 {"exit", 1}}}),
         "ERROR: no usage rights", "ERROR: denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAz az(c.scenario);
        mount();
        auto errors = host().dom().by_class("az-error");
        std::vector<std::string> texts;
        for (auto* e : errors)
            texts.push_back(e->text_content());
        // Tests the first character, so the empty string selects the branch where the cost was
        // read.
        if (*c.cost_error) {
            // Stops the test here if there is no error at all, because front() on an empty list is
            // undefined.
            ASSERT_FALSE(texts.empty());
            EXPECT_EQ(texts.front(), c.cost_error);
        } else {
            EXPECT_EQ(text_of("count-ok"), "1234.50 EUR");
        }
        // The log card is the last card of the view, so it is found by position and its whole text
        // is searched.
        const std::string log_card = host().dom().by_class("app-card").back()->text_content();
        EXPECT_NE(log_card.find(c.log_card), std::string::npos) << log_card;
        // With no app to pick there is nothing to tail, so not even the empty pane is drawn.
        EXPECT_EQ(host().dom().by_class("log-tail-pane").size(), 0u);
    }
}

TEST_F(ObservabilityPanelTest, SixHundredLinesKeepTheNewestFiveHundred) {
    FakeAz az(rules(
        {list_apps({"fa-orders"}), cost_rows(),
         tail_of("fa-orders", {{"lines", numbered("line ", 600)}, {"hang_after_lines", true}})}));
    mount();
    host().click(button("fa-orders"));
    // Waits for the last line, so by then the older ones have already been pushed out.
    ASSERT_TRUE(pump_until([&] { return pane_has("line 600"); })) << pane();
    const std::string text = pane();
    EXPECT_TRUE(text.starts_with("line 101\nline 102\n")) << text.substr(0, 40);
    EXPECT_FALSE(text.starts_with("line 100\n"));
    // 500 lines are joined by 499 line breaks, with none after the last.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 499);
    EXPECT_EQ(text_of("sb-peek-meta"),
              "Tailing fa-orders — streaming live, most recent 500 lines kept");
}

TEST_F(ObservabilityPanelTest, StopKillsTheChildAtOnceAndKeepsTheLines) {
    FakeAz az(rules({list_apps({"fa-orders", "fa-billing"}), cost_rows(),
                     tail_of("fa-orders", {{"lines", {"started"}}, {"hang_after_lines", true}})}));
    mount();
    host().click(button("fa-orders"));
    ASSERT_TRUE(pump_until([&] { return pane_has("started"); }));
    // While it runs the other app cannot be picked, and the tailed app's own button restarts
    // nothing.
    EXPECT_TRUE(button("fa-billing")->attr("disabled").has_value());
    // Clicking the tailed app again must leave the pane as it is; a restart would clear or repeat
    // the line.
    host().click(button("fa-orders"));
    host().settle();
    EXPECT_EQ(pane(), "started");

    const int pid = tail_pid(az, 0);
    ASSERT_GT(pid, 0);
    // Makes sure the child was running, or finding it dead after Stop would prove nothing.
    ASSERT_TRUE(testing::process_alive(pid));
    host().click(button("Stop"));
    // Checked right after the click with no pumping in between, so the child has to be gone by the
    // time the click returns.
    EXPECT_FALSE(testing::process_alive(pid)) << "the tail's child still runs after Stop";
    EXPECT_EQ(button("Stop"), nullptr);
    EXPECT_EQ(pane(), "started");
    EXPECT_FALSE(button("fa-billing")->attr("disabled").has_value());
}

TEST_F(ObservabilityPanelTest, ANewerTailNeverShowsTheOldTailsLateLines) {
    FakeAz az(
        rules({list_apps({"fa-orders", "fa-billing"}), cost_rows(),
               // The late line comes long after the first: Stop always falls between them.
               tail_of("fa-orders", {{"lines", {"orders 1", "orders late"}},
                                     {"line_delay_ms", 5000},
                                     {"hang_after_lines", true}}),
               tail_of("fa-billing", {{"lines", {"billing 1"}}, {"hang_after_lines", true}})}));
    mount();
    host().click(button("fa-orders"));
    ASSERT_TRUE(pump_until([&] { return pane_has("orders 1"); }));
    // Taken before the second tail starts; index 0 is the orders child, whose end the wait below
    // looks for.
    const int first = tail_pid(az, 0);
    host().click(button("Stop"));
    // Picked straight after Stop, with no waiting, so anything left over from the first tail would
    // meet the new one.
    host().click(button("fa-billing"));
    // The new tail's line may come at any moment; the old tail's lines must never come. Watch
    // every state of the pane until the first tail is gone (nothing it printed or would print
    // can still arrive) and the new tail has shown its line.
    std::vector<std::string> old_lines_seen;
    ASSERT_TRUE(pump_until([&] {
        // Runs on every round of the pump and keeps the whole pane, so a line that appeared only
        // briefly is still caught and can be printed.
        if (pane_has("orders")) old_lines_seen.push_back(pane());
        return !testing::process_alive(first) && pane_has("billing 1");
    })) << pane();
    EXPECT_TRUE(old_lines_seen.empty()) << old_lines_seen.front();
    EXPECT_EQ(pane(), "billing 1");
}

TEST_F(ObservabilityPanelTest, AFailingTailShowsWhatItWroteToItsErrorStream) {
    FakeAz az(rules({list_apps({"fa-orders"}), cost_rows(),
                     tail_of("fa-orders", {{"lines", {"a line before"}},
                                           {"stderr",
                                            "WARNING: noise\nERROR: Please run 'az login' to setup "
                                            "account.\n"},
                                           {"exit", 1}})}));
    mount();
    host().click(button("fa-orders"));
    // The Stop button goes away when the child ends by itself, so its absence is the sign that the
    // exit has been handled.
    ASSERT_TRUE(pump_until([&] { return button("Stop") == nullptr; }));
    const std::string error = text_of("az-error");
    // The message has to carry both the exit code and the text from the error stream. The lines
    // already received stay in the pane beside it.
    EXPECT_NE(error.find("exit code 1"), std::string::npos) << error;
    EXPECT_NE(error.find("ERROR: Please run 'az login' to setup account."), std::string::npos)
        << error;
    EXPECT_EQ(pane(), "a line before");
}

// The scenario is JSON, whose strings must be valid UTF-8, so the bad byte can only be passed as
// hex.
TEST_F(ObservabilityPanelTest, InvalidUtf8IsReplacedAndTheTailGoesOn) {
    // "bad \xff byte\n" then "after\n", then the tool keeps running.
    FakeAz az(rules({list_apps({"fa-orders"}), cost_rows(),
                     tail_of("fa-orders", {{"lines", {"before"}},
                                           {"stdout_hex",
                                            "62 61 64 20 ff 20 62 79 74 65 0d 0a 61 "
                                            "66 74 65 72 0a"}})}));
    mount();
    host().click(button("fa-orders"));
    ASSERT_TRUE(pump_until([&] { return pane_has("after"); })) << pane();
    // The three escaped bytes are U+FFFD, the replacement character, in UTF-8. One bad byte
    // becomes one such character, and the text around it and the next line come through unchanged.
    EXPECT_EQ(pane(), "before\nbad \xEF\xBF\xBD byte\nafter");
}

TEST_F(ObservabilityPanelTest, ClosingTheViewKillsARunningTail) {
    FakeAz az(rules({list_apps({"fa-orders"}), cost_rows(),
                     tail_of("fa-orders", {{"lines", {"started"}}, {"hang_after_lines", true}})}));
    mount();
    host().click(button("fa-orders"));
    ASSERT_TRUE(pump_until([&] { return pane_has("started"); }));
    const int pid = tail_pid(az, 0);
    ASSERT_TRUE(testing::process_alive(pid));
    // Closing has to end the child itself, as nobody presses Stop here; the next line checks at
    // once, without pumping.
    host().close();
    EXPECT_FALSE(testing::process_alive(pid));
}

TEST_F(ObservabilityPanelTest, ATailThatCannotStartSaysWhy) {
    FakeAz az(rules({list_apps({"fa-orders"}), cost_rows()}));
    // Mounted while the fake can still be found, so the app list loads and there is a button to
    // click.
    mount();
    {
        // Hides az for this block only. The settle is inside it so that any work posted by the
        // click also runs while the tool cannot be found.
        testing::NoAzOnPath no_az;
        host().click(button("fa-orders"));
        host().settle();
    }
    // Only the start of the message is compared; the reason after it is left open.
    EXPECT_TRUE(text_of("az-error").starts_with("Failed to start log tail: "))
        << text_of("az-error");
    EXPECT_EQ(button("Stop"), nullptr);
    EXPECT_EQ(pane(), "Pick a Function App above to start tailing its logs.");
}

}  // namespace
}  // namespace zolm::features
