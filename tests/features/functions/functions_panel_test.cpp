// The Functions panel on the test host with the fake `az`: the cache shown at once and discovery
// writing it; metrics (and the apps whose metrics could not be read) and the failure drill-down
// (whose answers belong to the function that asked); the lifecycle dialog showing the exact
// arguments that run, confirmed, cancelled and failing.

#include "features/functions/functions_panel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/azure_shapes.hpp"
#include "../../support/dom_texts.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/function_app_reads.hpp"
#include "../../support/temp_dir.hpp"
#include "records/activity_log.hpp"
#include "records/function_app.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using records::AzConfig;
using testing::answer;
using testing::failure;
using testing::FakeAz;
using testing::joined;
using testing::rules;
using testing::texts_of;
using ui::testing::DomNode;
using ui::testing::TestHost;
using Argv = std::vector<std::string>;

// The profile's app name is "logic", while the function app found by discovery is a different one.
// The cache is keyed by the profile's name, so the two must not be mixed up.
const AzConfig kProfile{"sub-1", "rg", "logic", "", "tenant-1", "", "", "", "", ""};
const std::string kApp = "orders-func";
// A name with both quote marks, as a function may be named.
const std::string kQuoted = "Say'Hi\"";

// The query reduces each app to its name, state and principal id. The fake answers with a fuller
// site object, and the tests look only at what the panel shows and saves from it.
Argv list_apps_argv() {
    return {"functionapp",
            "list",
            "--subscription",
            "sub-1",
            "--resource-group",
            "rg",
            "--query",
            "[].{name:name,state:state,principalId:identity.principalId}",
            "-o",
            "json"};
}
Argv list_functions_argv(const std::string& app) {
    return testing::function_list_argv("sub-1", "rg", app);
}
Argv insights_argv() {
    return testing::insights_names_argv("sub-1", "rg");
}
// The component is fixed to "insights-1", the first of the two that discovery lists, so every
// query checked through this also checks which component was picked.
Argv query_argv(const std::string& query, std::uint32_t days) {
    return testing::insights_query_argv("sub-1", "rg", "insights-1", query, days);
}
std::string metrics_query(const std::string& role_literal, std::uint32_t days) {
    return testing::function_metrics_query(role_literal, days);
}
// The literal is inserted as it stands, so callers pass it already escaped: for the quoted
// function that is Say\'Hi", with a backslash before the single quote only. With 7 days the filter
// reads ago(7d).
std::string failures_query(const std::string& operation_literal, int days) {
    return "requests | where timestamp > ago(" + std::to_string(days) +
           "d) | where cloud_RoleName == 'orders-func' | where success == false | where "
           "operation_Name == '" +
           operation_literal +
           "' | project timestamp, operation_Name, resultCode, tostring(customDimensions) | order "
           "by timestamp desc | take 50";
}
// Stop and restart differ only in the verb, which is the second argument.
Argv action_argv(const std::string& verb) {
    return {"functionapp",      verb, "--subscription", "sub-1",
            "--resource-group", "rg", "--name",         kApp};
}

// A trigger sync posts the site's ARM action through az rest.
Argv sync_triggers_argv() {
    return {"rest", "--method", "POST", "--url",
            std::string("https://management.azure.com/subscriptions/sub-1/resourceGroups/rg/"
                        "providers/Microsoft.Web/sites/") +
                kApp + "/syncfunctiontriggers?api-version=2023-12-01"};
}

// Lists a single app, so a test can change the state shown by passing another word, such as
// "Stopped".
json apps_json(const std::string& state) {
    return json::array({testing::function_app_site(kApp, state, std::nullopt, "sub-1", "rg")});
}
// Wraps rows in the shape of a query answer: one table whose rows are plain arrays. Values are
// therefore told apart by position alone, so their order in each test matters.
json tables(json rows) {
    return {{"tables", json::array({{{"rows", std::move(rows)}}})}};
}
// The rule answering only once the test sets the state's `key` to "seen": the state its answer
// ends stays on screen until the test has looked at it.
json held_until_seen(json rule, const std::string& key) {
    // Takes the rule by value, so the caller's copy stays unheld.
    rule["wait_for_state"] = {{key, "seen"}};
    return rule;
}

// Discovery of one app with two functions (one of them named with quotes), and a component.
std::vector<json> discovery_rules(const std::string& state = "Running") {
    // Tests replace these rules by position: 0 is the app list, 1 the function list and the last
    // one the component list. Keep that order when adding a rule. Of the two functions the quoted
    // one is disabled, which accounts for the single Disabled badge.
    return {
        {{"argv", list_apps_argv()}, {"stdout_json", apps_json(state)}},
        {{"argv", list_functions_argv(kApp)},
         {"stdout_json",
          json::array({testing::function_envelope(kApp, "Ingest", "dotnet", false, "sub-1", "rg"),
                       testing::function_envelope(kApp, kQuoted, "node", true, "sub-1", "rg")})}},
        {{"argv", insights_argv()},
         {"stdout_json", json::array({{{"name", "insights-1"}, {"kind", "web"}},
                                      {{"name", "insights-2"}, {"kind", "web"}}})}},
    };
}

class FunctionsPanelTest : public ::testing::Test {
  protected:
    // The activity log is reached through free functions and is not part of the fixture, so
    // entries left by an earlier test would break the counts checked here.
    void SetUp() override { records::clear_activity(); }
    // Can be called again after a reset to act as a reopened panel, which then finds whatever the
    // earlier one left in the cache.
    void mount() {
        host_ = std::make_unique<TestHost>([] {
            return ui::component(FunctionsPanel, FunctionsPanelProps{kProfile}, "FunctionsPanel");
        });
    }
    TestHost& host() { return *host_; }
    // Reads the cache back from disk under the profile's own key, so the tests check what a later
    // start would find and not what the panel holds in memory.
    records::FunctionsSnapshot saved() {
        return records::load_functions_cache(kProfile.subscription, kProfile.resource_group,
                                             kProfile.app_name);
    }
    // The app with one function and its figures (9 successes, 1 error), from an earlier fetch.
    static void cache_one_app_with_metrics() {
        // Filled by position: apps, functions by app, component name, metrics by app. The figures
        // 9 and 1 give a total of 10 and a rate of 90.0% in the summary.
        records::save_functions_cache("sub-1", "rg", "logic",
                                      {{{kApp, "Running", "rg", ""}},
                                       {{kApp, {{"Ingest", "dotnet", false}}}},
                                       "insights-1",
                                       {{kApp, {{"Ingest", 9, 1, ""}}}},
                                       5});
    }
    DomNode* button(std::string_view label) { return host().dom().by_text("button", label); }
    // Finds the row by the start of its first cell, so text following the name there does no harm,
    // but a name that begins another one would match whichever row comes first. Returns null if
    // there is no such row or error count, and callers use the result unchecked, so the row must
    // already be on screen.
    DomNode* error_cell(std::string_view function) {
        for (auto* row : host().dom().by_class("data-row")) {
            if (row->children.front()->text_content().starts_with(function)) {
                for (auto* cell : row->children) {
                    for (auto* child : cell->children) {
                        // The error count is an element inside a table cell, not the cell itself,
                        // hence the extra level of children.
                        if (child->has_class("count-errors")) return child;
                    }
                }
            }
        }
        return nullptr;
    }
    // Needs a known component, as the button is not shown without one. It settles before
    // returning, so the rules for the metrics query must not be held back.
    void fetch_metrics() {
        host().click(button("Fetch Metrics"));
        host().settle();
    }

    // Stands before the host so that it is destroyed after it, and the directories last as long as
    // the panel does.
    testing::TempDataRoots roots_;
    std::unique_ptr<TestHost> host_;
};

TEST_F(FunctionsPanelTest, WithoutACacheDiscoversAndWritesTheCache) {
    auto found = discovery_rules();
    // Index 0 is the app list. With it held, discovery cannot get past its first step and the
    // loading note stays on screen to be checked.
    found[0] = held_until_seen(found[0], "loading");
    FakeAz az(rules(found));
    mount();
    host().run_ready();
    EXPECT_EQ(texts_of(host(), "loading-note"),
              (std::vector<std::string>{"Discovering function apps..."}));
    az.set_state({{"loading", "seen"}});
    host().settle();
    // The functions are listed after the app list has named the app, and the component list comes
    // last.
    EXPECT_EQ(az.argvs(),
              (std::vector<Argv>{list_apps_argv(), list_functions_argv(kApp), insights_argv()}));
    EXPECT_EQ(texts_of(host(), "card-count"), (std::vector<std::string>{"2 functions"}));
    EXPECT_EQ(texts_of(host(), "badge-disabled"), (std::vector<std::string>{"Disabled"}));
    const auto snapshot = saved();
    ASSERT_EQ(snapshot.func_apps.size(), 1u);
    EXPECT_EQ(snapshot.func_apps[0].name, kApp);
    ASSERT_EQ(snapshot.functions.size(), 1u);
    EXPECT_EQ(snapshot.functions[0].second.size(), 2u);
    // Two components are listed and the first one is taken.
    EXPECT_EQ(snapshot.app_insights_name, "insights-1");
    // Discovery alone runs no metrics query, so nothing is stored until the user asks for figures.
    EXPECT_TRUE(snapshot.metrics.empty());
    EXPECT_GT(snapshot.last_fetched, 0u);
}

TEST_F(FunctionsPanelTest, ShowsTheCacheAtOnceAndKeepsItsMetricsThroughDiscovery) {
    // The function arrives as "x/Fresh" and is saved as "Fresh": the part before the slash is
    // dropped. The empty component list is a successful answer, so it clears the cached component,
    // unlike a failed one.
    FakeAz az(
        rules({held_until_seen({{"argv", list_apps_argv()}, {"stdout_json", apps_json("Stopped")}},
                               "cache"),
               answer(list_functions_argv(kApp), R"([{"name":"x/Fresh"}])"),
               answer(insights_argv(), "[]")}));
    cache_one_app_with_metrics();
    mount();
    host().run_ready();
    EXPECT_TRUE(host().dom().by_class("loading-note").empty());
    // Worked out from the cached 9 successes and 1 error: 10 in total, and 9 of 10 is 90.0%.
    EXPECT_EQ(texts_of(host(), "summary-item"),
              (std::vector<std::string>{"Total: 10", "Success: 9", "Errors: 1", "Rate: 90.0%"}));
    az.set_state({{"cache", "seen"}});
    host().settle();
    // The fresh listing replaces apps, functions and the component; the metrics stay.
    EXPECT_EQ(host().dom().by_class("func-state").front()->attr("class"), "func-state stopped");
    EXPECT_EQ(texts_of(host(), "panel-note").size(), 1u);
    const auto snapshot = saved();
    EXPECT_EQ(snapshot.functions[0].second[0].name, "Fresh");
    EXPECT_FALSE(snapshot.app_insights_name.has_value());
    // The stored figures are still those of "Ingest", although the new listing knows only "Fresh".
    // Discovery carries metrics over without matching them to the functions.
    EXPECT_EQ(snapshot.metrics[0].second[0].success, 9);
}

// A component list that could not be read is shown as a failure, never as "no component"; the
// component known from the cache stays, and so does its metrics bar.
TEST_F(FunctionsPanelTest, AnUnreadableComponentListIsAFailureNotNone) {
    // There are two ways to fail: the first answer succeeds but holds an object where an array is
    // expected, the second is an error from the tool itself. Both must be reported with the same
    // opening words.
    const struct {
        bool cached;
        json insights_rule;
        std::string shown;
    } cases[] = {
        {false, answer(insights_argv(), R"({"name":"insights-1"})"),
         "Application Insights could not be read: parse: expected a JSON array, found object"},
        {true, failure(insights_argv(), "ERROR: (AuthorizationFailed) denied"),
         "Application Insights could not be read: ERROR: (AuthorizationFailed) denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Each case gets data directories of its own, so a cache written by the first cannot turn
        // the second into a cached start, or the other way round.
        testing::TempDataRoots roots;
        auto found = discovery_rules();
        found.back() = c.insights_rule;
        FakeAz az(rules(found));
        if (c.cached) {
            records::save_functions_cache("sub-1", "rg", "logic",
                                          {{{kApp, "Running", "rg", ""}}, {}, "insights-1", {}, 5});
        }
        mount();
        host().settle();
        EXPECT_EQ(texts_of(host(), "az-error"), (std::vector<std::string>{c.shown}));
        EXPECT_TRUE(host().dom().by_class("panel-note").empty());
        // The button depends on a known component, so it appears only where the cache had supplied
        // one before the listing failed.
        EXPECT_EQ(button("Fetch Metrics") != nullptr, c.cached);
        const auto snapshot = saved();
        EXPECT_EQ(snapshot.app_insights_name,
                  c.cached ? std::optional<std::string>("insights-1") : std::nullopt);
        // The function listing worked and is saved all the same; a failed component list does not
        // throw away the rest of the discovery.
        EXPECT_EQ(snapshot.functions.size(), 1u);
        // The panel goes first, while this iteration's fake tool and directories are still there.
        host_.reset();
    }
}

// A function listing that failed says so on its app's card instead of "No functions discovered";
// the functions known from the cache stay on show.
TEST_F(FunctionsPanelTest, AFailedFunctionListingIsShownOnItsCard) {
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cached" : "no cache");
        testing::TempDataRoots roots;
        auto found = discovery_rules();
        // Index 1 is the function list; the app list before it still succeeds, so there is a card
        // on which the failure can be shown.
        found[1] = failure(list_functions_argv(kApp), "ERROR: (AuthorizationFailed) denied");
        FakeAz az(rules(found));
        if (cached) {
            records::save_functions_cache("sub-1", "rg", "logic",
                                          {{{kApp, "Running", "rg", ""}},
                                           {{kApp, {{"Ingest", "dotnet", false}}}},
                                           {},
                                           {},
                                           5});
        }
        mount();
        host().settle();
        EXPECT_EQ(texts_of(host(), "az-error"),
                  (std::vector<std::string>{
                      "The functions could not be read: ERROR: (AuthorizationFailed) denied"}));
        EXPECT_TRUE(host().dom().by_class("empty-small").empty());
        EXPECT_EQ(host().dom().by_class("data-row").size(), cached ? 1u : 0u);
        // Without a cache the app gets no entry at all. An empty one would later read as an app
        // known to have no functions.
        EXPECT_EQ(saved().functions.size(), cached ? 1u : 0u);
        host_.reset();
    }
}

TEST_F(FunctionsPanelTest, MetricsQueryEscapesQuotesAndFillsTheTable) {
    // Each row holds the function's name, successes, errors and last run, in that order. The
    // quoted function has no requests and an empty last run, which covers the zero and blank
    // cells.
    FakeAz az(rules(
        joined(discovery_rules(),
               {answer(query_argv(metrics_query("orders-func", 7), 7),
                       tables(json::array({json::array({"Ingest", 9, 1, "2000-01-01T00:00:00Z"}),
                                           json::array({kQuoted, 0, 0, ""})}))
                           .dump())})));
    mount();
    host().settle();
    // Other tests leave the selection alone and expect 30 days, so choosing 7 shows that the
    // selected value really reaches the query.
    host().change(host().dom().by_class("eg-select").front(), "7");
    fetch_metrics();
    // The 7 days chosen are the query's ago(7d) and the span az sends beside it (--offset 7d).
    EXPECT_EQ(az.argvs_starting({"monitor", "app-insights", "query"}),
              (std::vector<Argv>{query_argv(metrics_query("orders-func", 7), 7)}));
    // The first two texts are the table's rows and the third comes from the summary bar, which
    // uses the same class.
    EXPECT_EQ(texts_of(host(), "count-ok"), (std::vector<std::string>{"9", "0", "Success: 9"}));
    EXPECT_EQ(error_cell("Ingest")->text_content(), "1 ▾");
    EXPECT_EQ(error_cell("Ingest")->attr("class"), "count-errors has-errors func-errors-btn");
    // With no errors the cell lacks the button class and the arrow, so there is nothing to open.
    // With one error it reads "1 ▾" and can be clicked.
    EXPECT_EQ(error_cell(kQuoted)->attr("class"), "count-errors");
    EXPECT_EQ(texts_of(host(), "func-last-run")[1], "—");
    EXPECT_EQ(saved().metrics[0].second.size(), 2u);

    // A function's failures, the query naming it with its quotes escaped.
    az.set_scenario(rules(joined(
        discovery_rules(),
        {held_until_seen(answer(query_argv(failures_query("Say\\'Hi\"", 7), 7),
                                tables(json::array({json::array({"2000-01-01T00:00:00Z", kQuoted,
                                                                 "500", R"({"k":"v"})"})}))
                                    .dump()),
                         "details"),
         answer(query_argv(metrics_query("orders-func", 7), 7),
                tables(json::array({json::array({kQuoted, 0, 3, ""})})).dump())})));
    // Fetches again because the first figures gave the quoted function no errors. The new answer
    // gives it 3, which makes its cell open the failures.
    fetch_metrics();
    host().click(error_cell(kQuoted));
    EXPECT_EQ(texts_of(host(), "func-error-loading"),
              (std::vector<std::string>{"Fetching error details…"}));
    az.set_state({{"details", "seen"}});
    host().settle();
    // The last query must carry the escaped name. A bare single quote would end the string literal
    // early and leave the rest of the name as query text.
    EXPECT_EQ(az.argvs_starting({"monitor", "app-insights", "query"}).back(),
              query_argv(failures_query("Say\\'Hi\"", 7), 7));
    EXPECT_EQ(texts_of(host(), "func-error-code"), (std::vector<std::string>{"500"}));
    host().click(host().dom().by_class("func-error-copy-btn").front());
    // The copied line is put together from the row's time in brackets, its result code and its
    // details, separated by spaces.
    EXPECT_EQ(host().copied(),
              (std::vector<std::string>{R"([2000-01-01T00:00:00Z] 500 {"k":"v"})"}));
}

// A metrics query that fails leaves its app without figures, and the panel says which app and
// why: an empty table would read as an app without requests. The cache keeps it, through a
// remount and its discovery, until a fetch reads the app.
TEST_F(FunctionsPanelTest, AFailedMetricsQueryNamesItsAppAndWhy) {
    const std::string why =
        "ERROR: (AuthorizationFailed) The client 'ops@contoso.com' does not "
        "have authorization to perform action "
        "'microsoft.insights/components/query/read'.";
    // The error output has a second line beginning with "Code:". The panel is expected to show and
    // store only the first line.
    const json refused{{"argv", query_argv(metrics_query("orders-func", 30), 30)},
                       {"stderr", why + "\nCode: AuthorizationFailed\n"},
                       {"exit", 1}};
    const std::string line = "Metrics could not be read for orders-func: " + why;
    auto shown = [&] { return texts_of(host(), "func-metrics-failed"); };
    FakeAz az(rules(joined(discovery_rules(), {refused})));
    // Earlier figures are put in place first, so the test can show that a failed fetch removes
    // them and does not leave old numbers beside an error.
    cache_one_app_with_metrics();
    mount();
    host().settle();
    EXPECT_TRUE(shown().empty());
    fetch_metrics();
    EXPECT_EQ(shown(), (std::vector<std::string>{line}));
    // The title repeats the whole line, so the complete reason can be read from the attribute as
    // well.
    EXPECT_EQ(host().dom().by_class("func-metrics-failed").front()->attr("title"), line);
    EXPECT_TRUE(host().dom().by_class("summary-bar").empty());  // its earlier figures are gone
    EXPECT_TRUE(saved().metrics.empty());
    EXPECT_EQ(saved().metrics_failed,
              (std::vector<std::pair<std::string, std::string>>{{kApp, why}}));

    // A new host holds nothing in memory, so the line checked after run_ready must come from the
    // cache. The check after settling shows that discovery did not wipe it.
    host_.reset();
    mount();
    host().run_ready();
    EXPECT_EQ(shown(), (std::vector<std::string>{line}));
    host().settle();
    EXPECT_EQ(shown(), (std::vector<std::string>{line}));
    EXPECT_EQ(saved().metrics_failed.size(), 1u);

    // The same query now succeeds. One good answer must remove the line from the screen and the
    // entry from the cache.
    az.set_scenario(rules(joined(
        discovery_rules(),
        {answer(query_argv(metrics_query("orders-func", 30), 30),
                testing::insights_metrics_answer(json::array({json::array({"Ingest", 4, 0, ""})}))
                    .dump())})));
    fetch_metrics();
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(texts_of(host(), "summary-item").front(), "Total: 4");
    EXPECT_TRUE(saved().metrics_failed.empty());
}

TEST_F(FunctionsPanelTest, DrillDownsBelongToTheFunctionThatAsked) {
    // Despite its name this query is slow only because its answer is held back by the fake; the
    // other one is answered at once.
    const std::string slow = failures_query("Ingest", 30);
    const std::string fast = failures_query("Say\\'Hi\"", 30);
    FakeAz az(rules(
        joined(discovery_rules(),
               {held_until_seen(
                    answer(query_argv(slow, 30),
                           tables(json::array({json::array({"t", "Ingest", "SLOW", ""})})).dump()),
                    "slow"),
                answer(query_argv(fast, 30),
                       tables(json::array({json::array({"t", "q", "FAST", ""})})).dump()),
                answer(query_argv(metrics_query("orders-func", 30), 30),
                       tables(json::array({json::array({"Ingest", 0, 2, ""}),
                                           json::array({kQuoted, 0, 3, ""})}))
                           .dump())})));
    mount();
    host().settle();
    fetch_metrics();
    // Both cells are clicked without waiting in between, so two failure queries are under way and
    // the second click has moved the open drill-down on.
    host().click(error_cell("Ingest"));
    host().click(error_cell(kQuoted));
    // The first function's answer is held until the second one's is shown, so it comes last.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // Polls, since settling is not possible while one answer is held. The deadline ends the loop
    // if the quick answer never shows, and the assertion after it then stops the test before the
    // held answer is released.
    while (texts_of(host(), "func-error-code") != std::vector<std::string>{"FAST"} &&
           std::chrono::steady_clock::now() < deadline) {
        host().run_ready();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(texts_of(host(), "func-error-code"), (std::vector<std::string>{"FAST"}));
    az.set_state({{"slow", "seen"}});
    host().settle();
    // The first answer came last and was dropped: the open drill-down is the second function's.
    EXPECT_EQ(texts_of(host(), "func-error-code"), (std::vector<std::string>{"FAST"}));
    // A single detail row shows that opening the second function closed the first one.
    EXPECT_EQ(host().dom().by_class("func-error-detail-row").size(), 1u);

    // A failed query says so; it is not "no details".
    az.set_scenario(
        rules(joined(discovery_rules(),
                     {failure(query_argv(slow, 30), "ERROR: quota exceeded"),
                      answer(query_argv(metrics_query("orders-func", 30), 30),
                             tables(json::array({json::array({"Ingest", 0, 2, ""})})).dump())})));
    // The first function is asked about again and not served from its dropped answer, so the new
    // failing rule is what gets shown.
    host().click(error_cell("Ingest"));
    host().settle();
    EXPECT_TRUE(host().dom().by_class("func-error-empty").empty());
    EXPECT_EQ(texts_of(host(), "func-error-failed"),
              (std::vector<std::string>{"Could not fetch error details: ERROR: quota exceeded"}));
    // A second click on the same count closes the drill-down, failure text included.
    host().click(error_cell("Ingest"));
    EXPECT_TRUE(host().dom().by_class("func-error-detail-row").empty());
}

TEST_F(FunctionsPanelTest, LifecycleDialogShowsWhatRuns) {
    struct Case {
        const char* button;
        Argv argv;
        const char* title;
    };
    const std::vector<Case> cases = {
        {"Stop", action_argv("stop"), "Stop orders-func?"},
        {"Restart", action_argv("restart"), "Restart orders-func?"},
        {"Sync triggers", sync_triggers_argv(), "Sync triggers orders-func?"},
    };
    // No rule answers stop, restart or sync, because nothing in this test should run them.
    FakeAz az(rules(discovery_rules()));
    mount();
    host().settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        host().click(button(c.button));
        EXPECT_EQ(texts_of(host(), "modal-title"), (std::vector<std::string>{c.title}));
        // The dialog shows each argument in an element of its own. They are compared one by one
        // with the list the tool would receive, after putting "az" in front, which the recorded
        // lists leave out.
        Argv shown;
        for (auto* arg : host().dom().by_class("func-arg"))
            shown.push_back(arg->text_content());
        Argv expected = c.argv;
        expected.insert(expected.begin(), "az");
        EXPECT_EQ(shown, expected);
        // Cancel runs nothing and logs nothing.
        host().click(button("Cancel"));
        EXPECT_TRUE(host().dom().by_class("modal-backdrop").empty());
    }
    // Gives any command started by mistake time to be recorded before the checks that nothing ran.
    host().settle();
    EXPECT_TRUE(az.argvs_starting({"functionapp", "stop"}).empty());
    EXPECT_TRUE(records::activity_snapshot().empty());
}

TEST_F(FunctionsPanelTest, ConfirmedStopRunsLogsAndListsTheAppStopped) {
    // The list that says "Stopped" stands ahead of the usual one but applies only once the state
    // has "stopped" set, and answering the stop command sets it. The same command thus reports
    // "Running" before the action and "Stopped" after it.
    FakeAz az(rules(joined({{{"argv", list_apps_argv()},
                             {"when_state", {{"stopped", true}}},
                             {"stdout_json", apps_json("Stopped")}},
                            // It answers once the dialog was seen running.
                            {{"argv", action_argv("stop")},
                             {"stdout", "{}"},
                             {"wait_for_state", {{"running", "seen"}}},
                             {"set_state", {{"stopped", true}}}}},
                           discovery_rules())));
    mount();
    host().settle();
    // A running app cannot be started, so Start is disabled now and must become available once the
    // new listing says the app has stopped.
    EXPECT_NE(button("Start")->attr("disabled"), std::nullopt);
    host().click(button("Stop"));
    host().click(host().dom().by_class("btn-primary").front());
    EXPECT_NE(button("Running…"), nullptr);
    host().click(host().dom().by_class("modal-backdrop").front());  // ignored while it runs
    EXPECT_EQ(host().dom().by_class("modal-backdrop").size(), 1u);
    az.set_state({{"running", "seen"}});
    host().settle();

    EXPECT_TRUE(host().dom().by_class("modal-backdrop").empty());
    // Exactly one stop is recorded, so the click on the backdrop neither repeated nor cancelled
    // the command.
    EXPECT_EQ(az.argvs_starting({"functionapp", "stop"}), (std::vector<Argv>{action_argv("stop")}));
    // After the action the app list is the last thing read; the functions and the component are
    // not listed again after it.
    EXPECT_EQ(az.argvs().back(), list_apps_argv());
    EXPECT_EQ(host().dom().by_class("func-state").front()->attr("class"), "func-state stopped");
    EXPECT_EQ(button("Start")->attr("disabled"), std::nullopt);
    const auto log = records::activity_snapshot();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].level, records::ActivityLevel::Info);
    EXPECT_EQ(log[0].action, "Function App Stop");
    EXPECT_EQ(log[0].target, kApp);
}

TEST_F(FunctionsPanelTest, AFailingActionKeepsTheDialogOpenWithItsText) {
    // Only the action fails here. The discovery rules still answer, which lets the list be read
    // again after the failure.
    FakeAz az(rules(joined({failure(sync_triggers_argv(), "ERROR: conflict")}, discovery_rules())));
    mount();
    host().settle();
    host().click(button("Sync triggers"));
    host().click(host().dom().by_class("btn-primary").front());
    host().settle();
    // The dialog stays up with its title, so the user can read the reason next to the action it
    // belongs to.
    EXPECT_EQ(texts_of(host(), "modal-title"),
              (std::vector<std::string>{"Sync triggers orders-func?"}));
    EXPECT_EQ(host().dom().by_class("modal-card").front()->children.size(), 4u);
    EXPECT_EQ(texts_of(host(), "az-error"), (std::vector<std::string>{"ERROR: conflict"}));
    EXPECT_EQ(az.argvs().back(), list_apps_argv());  // listed again all the same
    const auto log = records::activity_snapshot();
    ASSERT_EQ(log.size(), 1u);
    // A failed action is logged too, as an error with "failed" added to the action name and the
    // tool's text as the detail. A success leaves one entry at the info level instead.
    EXPECT_EQ(log[0].level, records::ActivityLevel::Error);
    EXPECT_EQ(log[0].action, "Function App Sync triggers failed");
    EXPECT_EQ(log[0].detail, "ERROR: conflict");
}

}  // namespace
}  // namespace zolm::features
