// The Home tab on the test host's virtual clock with the fake az: the scheduler, the sweep's reads
// two at a time, the early end of a throttled or refused sweep with its notices and activity
// entries, pause and "Refresh now", the overview tiles (the Function errors one beside the
// Functions tab that fetches its figures) and the run-log console.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/function_app_reads.hpp"
#include "../../support/test_session.hpp"
#include "features/chain_detail/chain_detail_view.hpp"
#include "features/functions/functions_panel.hpp"
#include "features/home/home_panel.hpp"
#include "records/activity_log.hpp"
#include "records/function_app.hpp"
#include "session/chain_runs.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using records::ActivityLevel;
using records::AzConfig;
using ui::testing::DomNode;
using ui::testing::TestHost;
using zolm::testing::FakeAz;
using Json = nlohmann::json;
using Argv = std::vector<std::string>;
using namespace std::chrono_literals;

constexpr const char* kNs = "sbns-prod";
// 2024-05-08T12:00:00Z at the host's time 0.
constexpr std::int64_t kBase = 1'715'169'600;

TestHost* g_host = nullptr;

LocalClock virtual_clock() {
    return LocalClock{kBase + g_host->now().count() / 1000, [](std::int64_t) { return 0; }};
}

// When a Home sweep made at `secs` seconds of the host's clock read its runs: it stamps its reads
// with that clock.
services::KpiClock::time_point sweep_time(std::int64_t secs) {
    return services::KpiClock::time_point{std::chrono::seconds(kBase + secs)};
}

AzConfig profile() {
    AzConfig config;
    config.subscription = "sub-1";
    config.resource_group = "rg-1";
    config.app_name = "logic-1";
    config.sb_namespace = kNs;
    config.label = "Prod";
    return config;
}

struct HarnessProps {
    AzConfig config;
    session::ProfileSession* session;
    bool operator==(const HarnessProps&) const = default;
};

ui::Node Harness(const HarnessProps& props) {
    auto s = zolm::testing::use_test_session(props.config, "");
    if (ui::detail::first_render()) *props.session = s;
    return ui::component(HomePanel, HomePanelProps{s, virtual_clock}, "HomePanel");
}

// The Home tab beside the detail view of the selected chain, on one session.
ui::Node HomeAndDetail(const HarnessProps& props) {
    auto s = zolm::testing::use_test_session(props.config, "");
    if (ui::detail::first_render()) *props.session = s;
    std::vector<ui::Node> detail;
    for (const auto& chain : s.chains.get()) {
        if (chain.label != s.selected_chain.get()) continue;
        detail.push_back(
            ui::component(ChainDetailView, ChainDetailViewProps{s, chain}, "ChainDetailView")
                .key(chain.label));
    }
    return ui::el("div")(ui::component(HomePanel, HomePanelProps{s, virtual_clock}, "HomePanel"),
                         ui::el("div").cls("detail-pane")(std::move(detail)));
}

// The Home tab beside the Functions tab, on one profile.
ui::Node HomeAndFunctions(const HarnessProps& props) {
    auto s = zolm::testing::use_test_session(props.config, "");
    if (ui::detail::first_render()) *props.session = s;
    return ui::el("div")(
        ui::component(HomePanel, HomePanelProps{s, virtual_clock}, "HomePanel"),
        ui::component(FunctionsPanel, FunctionsPanelProps{props.config}, "FunctionsPanel"));
}

std::string runs_url(const std::string& workflow, int top = 10) {
    return "https://management.azure.com/subscriptions/sub-1/resourceGroups/rg-1/providers/"
           "Microsoft.Web/sites/logic-1/hostruntime/runtime/webhooks/workflow/api/management/"
           "workflows/" +
           workflow + "/runs?api-version=2024-04-01&$top=" + std::to_string(top);
}

Argv runs_argv(const std::string& workflow, int top = 10) {
    return {"rest", "--method", "GET", "--url", runs_url(workflow, top), "--output", "json"};
}

Argv queue_argv(const std::string& queue) {
    return {"servicebus", "queue",
            "show",       "--subscription",
            "sub-1",      "--namespace-name",
            kNs,          "--resource-group",
            "rg-1",       "--name",
            queue,        "--output",
            "json"};
}

Json run_json(const std::string& name, const std::string& status, std::int64_t start) {
    const std::chrono::sys_seconds t{std::chrono::seconds{start}};
    return {{"name", name},
            {"properties",
             {{"status", status}, {"startTime", fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", t)}}}};
}

Json runs_ok(const std::string& workflow, std::vector<Json> runs, int delay_ms = 0) {
    Json rule{{"argv", runs_argv(workflow)}, {"stdout_json", {{"value", std::move(runs)}}}};
    if (delay_ms) rule["delay_ms"] = delay_ms;
    return rule;
}

Json runs_fail(const std::string& workflow, const std::string& stderr_text) {
    return {{"argv", runs_argv(workflow)}, {"stderr", stderr_text}, {"exit", 1}};
}

Json queue_ok(const std::string& queue, int active, int dead) {
    return {{"argv", queue_argv(queue)},
            {"stdout_json",
             {{"name", queue},
              {"countDetails",
               {{"activeMessageCount", active},
                {"deadLetterMessageCount", dead},
                {"scheduledMessageCount", 0}}}}}};
}

// The overview's reads fail quietly unless a test answers them.
Json scenario(std::vector<Json> list) {
    Json s = zolm::testing::rules(std::move(list));
    s["default"] = {{"stderr", "ERROR: unexpected call\n"}, {"exit", 2}};
    return s;
}

constexpr const char* kThrottled =
    "ERROR: (TooManyRequests) 429 Too Many Requests: the request was throttled (51020)";
constexpr const char* kExpired =
    "ERROR: AADSTS700082: The refresh token has expired due to inactivity.";

session::ChainList five_workflows() {
    session::ChainList chains;
    records::ChainDetail a;
    a.label = "A";
    a.steps = {{"W1", "", ""}, {"W2", "queue:q1", ""}, {"W3", "", ""}};
    a.queues = {"q1"};
    records::ChainDetail b;
    b.label = "B";
    b.steps = {{"W4", "", ""}, {"W5", "queue:q2", ""}};
    b.queues = {"q2"};
    chains.push_back(a);
    chains.push_back(b);
    return chains;
}

std::vector<Json> all_good(int delay_ms = 0) {
    return {
        runs_ok("W1",
                {run_json("r1", "Failed", kBase - 600), run_json("r0", "Succeeded", kBase - 900)},
                delay_ms),
        runs_ok("W2", {run_json("live", "Running", kBase - 120)}, delay_ms),
        runs_ok("W3", {run_json("ok", "Succeeded", kBase - 60)}, delay_ms),
        runs_ok("W4", {run_json("ok", "Succeeded", kBase - 60)}, delay_ms),
        runs_ok("W5", {run_json("ok", "Succeeded", kBase - 60)}, delay_ms),
        queue_ok("q1", 2, 0),
        queue_ok("q2", 1, 7)};
}

using Entry = std::tuple<ActivityLevel, std::string, std::string>;

class HomePanelTest : public ::testing::Test {
  protected:
    void SetUp() override { records::clear_activity(); }
    void TearDown() override { g_host = nullptr; }

    void start(std::vector<Json> rules, session::ChainList chains = five_workflows(),
               AzConfig config = profile()) {
        az.emplace(scenario(std::move(rules)));
        host.emplace(
            [this, config] {
                return ui::component(Harness, HarnessProps{config, &session});
            },
            false);
        g_host = &*host;
        host->start();
        host->settle();
        if (!chains.empty()) session.chains.set(std::move(chains));
    }

    // The Home tab beside the detail view of the selected chain (none selected yet).
    void start_beside_detail(Json az_scenario, const records::ChainDetail& chain) {
        az.emplace(std::move(az_scenario));
        host.emplace(
            [this] {
                return ui::component(HomeAndDetail, HarnessProps{profile(), &session});
            },
            false);
        g_host = &*host;
        host->start();
        host->settle();
        session.chains.set({chain});
    }

    // Moves the virtual clock second by second, letting every job finish.
    void advance(int seconds) {
        for (int i = 0; i < seconds; ++i)
            host->advance(1s);
    }

    std::size_t run_reads() const { return az->argvs_starting({"rest", "--method", "GET"}).size(); }
    std::size_t queue_reads() const { return az->argvs_starting({"servicebus", "queue"}).size(); }

    DomNode* by_class(const std::string& cls) {
        return host->dom().find([&](const DomNode& n) { return n.attr("class") == cls; });
    }
    DomNode* button_titled(const std::string& title) {
        return host->dom().find(
            [&](const DomNode& n) { return n.tag == "button" && n.attr("title") == title; });
    }
    DomNode* button_text(const std::string& text) {
        return host->dom().find(
            [&](const DomNode& n) { return n.tag == "button" && n.text_content() == text; });
    }
    std::string text_of(const std::string& cls) {
        auto* node = by_class(cls);
        return node ? node->text_content() : "<none>";
    }

    static std::vector<Entry> entries() {
        std::vector<Entry> out;
        for (const auto& e : records::activity_snapshot())
            out.emplace_back(e.level, e.action, e.target);
        return out;
    }
    static std::vector<std::string> entry_details(const std::string& action) {
        std::vector<std::string> out;
        for (const auto& e : records::activity_snapshot())
            if (e.action == action) out.push_back(e.detail);
        return out;
    }

    zolm::testing::TempDataRoots roots;
    std::optional<FakeAz> az;
    session::ProfileSession session;
    std::optional<TestHost> host;  // last: goes first
};

TEST_F(HomePanelTest, SweepsAtOnceThenByTheIntervalAndWritesEveryChain) {
    start(all_good(), {});
    advance(6);
    EXPECT_EQ(run_reads(), 0u);  // no chains: nothing to do
    EXPECT_EQ(text_of("home-asof"),
              "auto every 10s · chains never · checks never · functions never");

    session.chains.set(five_workflows());
    advance(2);
    EXPECT_EQ(run_reads(), 5u);
    EXPECT_EQ(queue_reads(), 2u);
    EXPECT_EQ(session.chain_health.peek().at("A"), (records::ChainHealth{50.0, 0, 0, 1}));
    EXPECT_EQ(session.chain_health.peek().at("B"), (records::ChainHealth{100.0, 7, 0, 0}));
    EXPECT_EQ(session.last_checked.peek().at("B"), static_cast<std::uint64_t>(kBase + 8));
    EXPECT_EQ(session.queue_counts_by_chain.peek().at("B").at("q2"),
              (std::pair<std::int64_t, std::int64_t>{1, 7}));
    // The sweep at 8 s read every workflow.
    EXPECT_EQ(session.run_digests.peek(),
              zolm::testing::digested(session.runs_by_chain.peek(), sweep_time(8)));

    // The pass at 8 s swept; interval 10: due again at 18 s.
    advance(8);
    EXPECT_EQ(run_reads(), 5u);
    advance(2);
    EXPECT_EQ(run_reads(), 10u);

    // The page: one failing workflow, one live run, the dead-letter card, the tiles.
    EXPECT_NE(host->dom().find(
                  [](const DomNode& n) { return n.text_content() == "Dead-letter backlog"; }),
              nullptr);
    const auto* failing = host->dom().find([](const DomNode& n) {
        return n.tag == "tr" && n.attr("title") == "Show this run's action log";
    });
    ASSERT_NE(failing, nullptr);
    EXPECT_NE(failing->text_content().find("W1"), std::string::npos);
    EXPECT_EQ(entries(), std::vector<Entry>{});
}

// "start W1", "answer W2"... for the run reads of the fake's event log, in the order they happened.
std::vector<std::string> run_events(const std::filesystem::path& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto event = Json::parse(line);
        const auto argv = event["argv"].get<Argv>();
        if (argv.size() < 5 || argv[0] != "rest") continue;
        const std::string& url = argv[4];
        // Run reads only: the month's cost is asked through az rest too.
        if (url.find("/runs") == std::string::npos) continue;
        const auto from = url.find("workflows/") + 10;
        out.push_back(event["event"].get<std::string>() + " " +
                      url.substr(from, url.find("/runs") - from));
    }
    return out;
}

TEST_F(HomePanelTest, AnEstateWrittenOverSeveralTurnsGetsEveryChain) {
    // 450 chains over the same workflows and queues: one read each, written a slice at a time.
    session::ChainList chains;
    for (int i = 0; i < 450; ++i) {
        auto chain = five_workflows().at(i % 2);
        chain.label = fmt::format("chain-{:03}", i);
        chains.push_back(std::move(chain));
    }
    start(all_good(), chains);
    advance(2);  // the first pass that sees the chains
    EXPECT_EQ(run_reads(), 5u);
    EXPECT_EQ(session.chain_health.peek().size(), 450u);
    EXPECT_EQ(session.last_checked.peek().size(), 450u);
    EXPECT_EQ(session.queue_counts_by_chain.peek().size(), 450u);
    EXPECT_EQ(session.runs_by_chain.peek().size(), 450u);
    EXPECT_EQ(session.run_digests.peek(),
              zolm::testing::digested(session.runs_by_chain.peek(), sweep_time(2)));
    EXPECT_EQ(session.chain_health.peek().at("chain-449"), (records::ChainHealth{100.0, 7, 0, 0}));
}

TEST_F(HomePanelTest, ReadsGoTwoAtATime) {
    auto rules = all_good();
    rules[0]["wait_for_state"] = {{"W2", "answered"}};  // W1 answers only after W2 has
    start(rules);
    const auto events = az->dir() / "events.jsonl";
    ::setenv("ZOLM_FAKE_AZ_EVENTS", events.c_str(), 1);
    std::thread release_w1([this] {
        if (az->wait_for_answers(runs_argv("W2"), 1)) az->set_state({{"W2", "answered"}});
    });
    advance(2);
    release_w1.join();
    ::unsetenv("ZOLM_FAKE_AZ_EVENTS");

    const auto seen = run_events(events);
    ASSERT_EQ(seen.size(), 10u);
    auto at = [&](const std::string& event) {
        return std::find(seen.begin(), seen.end(), event) - seen.begin();
    };
    // Chunks {W1, W2}, {W3, W4}, {W5}: W2 answers while W1 is still out, and the next chunk
    // starts when both have answered.
    EXPECT_LT(at("answer W2"), at("answer W1"));
    EXPECT_LT(at("answer W1"), at("start W3"));
    EXPECT_LT(std::max(at("answer W3"), at("answer W4")), at("start W5"));
}

TEST_F(HomePanelTest, TheIntervalTitleCostsWhatTheSweepReads) {
    // A parallel entry is read like a step, so it is a call of the sweep's cost too.
    auto chains = five_workflows();
    chains[0].parallel_entries = {"P1"};
    auto rules = all_good();
    rules.push_back(runs_ok("P1", {run_json("ok", "Succeeded", kBase - 60)}));
    start(rules, chains);
    advance(2);  // the first pass that sees the chains
    EXPECT_EQ(run_reads(), 6u);
    EXPECT_EQ(queue_reads(), 2u);
    const auto* picker = host->dom().find([](const DomNode& n) {
        return n.attr("title").value_or("").starts_with("Chain-poll interval.");
    });
    ASSERT_NE(picker, nullptr);
    const std::string title = picker->attr("title").value_or("");
    EXPECT_NE(title.find("A sweep costs 8 Azure call(s)"), std::string::npos) << title;
}

TEST_F(HomePanelTest, ThrottledReadEndsThePhaseAfterItsChunkAndBacksOff) {
    std::vector<Json> rules{runs_ok("W1", {run_json("ok", "Succeeded", kBase - 60)}),
                            runs_fail("W2", kThrottled)};
    auto good = all_good();
    rules.insert(rules.end(), good.begin() + 2, good.end());
    start(rules);
    advance(2);                    // the first pass that sees the chains
    EXPECT_EQ(run_reads(), 2u);    // W3..W5 not read
    EXPECT_EQ(queue_reads(), 0u);  // nor any queue
    EXPECT_EQ(entries(),
              (std::vector<Entry>{
                  {ActivityLevel::Error, "Home poll read errors", "1 error(s)"},
                  {ActivityLevel::Warn, "Azure throttled run-history reads", "rg-1/logic-1"}}));
    const auto detail = entry_details("Azure throttled run-history reads").at(0);
    EXPECT_NE(detail.find("Backing off to 70s."), std::string::npos);
    EXPECT_EQ(text_of("home-poll-error-line"),
              "Azure is throttling this subscription — polling has slowed down and will speed back "
              "up on its own.");
    EXPECT_NE(text_of("home-asof").find("backing off (60s)"), std::string::npos);
    EXPECT_NE(text_of("home-asof").find("1 read error(s)"), std::string::npos);
    // Chains whose reads were cut short keep no made-up health.
    EXPECT_TRUE(session.chain_health.peek().empty());
    // What was read is merged in, and the digests follow the merged runs.
    EXPECT_EQ(session.runs_by_chain.peek().at("A").size(), 1u);
    EXPECT_EQ(session.run_digests.peek(),
              zolm::testing::digested(session.runs_by_chain.peek(), sweep_time(2)));

    // Due again 70 seconds after the sweep, not sooner.
    advance(68);
    EXPECT_EQ(run_reads(), 2u);
    advance(2);
    EXPECT_EQ(run_reads(), 4u);
}

TEST_F(HomePanelTest, ANameNeverMakesAFailureThrottled) {
    // Names that hold what Azure's throttling and gateway texts hold, failing for another reason.
    auto chains = five_workflows();
    chains[0].steps[0].workflow = "throttled-429-orders";
    chains[0].steps[1].workflow = "reset-502-bridge";
    std::vector<Json> rules{runs_fail("throttled-429-orders", "ERROR: (BadRequest) invalid filter"),
                            runs_fail("reset-502-bridge", "ERROR: not found")};
    auto good = all_good();
    rules.insert(rules.end(), good.begin() + 2, good.end());
    start(rules, chains);
    advance(2);
    EXPECT_EQ(run_reads(), 5u);    // no class: every workflow read
    EXPECT_EQ(queue_reads(), 2u);  // and every queue
    EXPECT_EQ(entries(),
              (std::vector<Entry>{{ActivityLevel::Error, "Home poll read errors", "2 error(s)"}}));
    EXPECT_EQ(text_of("home-asof").find("backing off"), std::string::npos);
    EXPECT_EQ(text_of("home-poll-error-line"),
              "Run history of workflow reset-502-bridge: ERROR: not found (chain A)");
}

TEST_F(HomePanelTest, QueuesWithoutANamespaceAreSaidOnceOrNoticedUntilItIsKnown) {
    AzConfig config = profile();
    config.sb_namespace.clear();
    start(all_good(), five_workflows(), config);
    // The look-up has not answered: the queues are not read, the chains with queues keep no
    // made-up health, and the notices say why.
    advance(2);
    EXPECT_EQ(queue_reads(), 0u);
    EXPECT_TRUE(session.chain_health.peek().empty());
    EXPECT_NE(text_of("home-poll-error-line").find("Service Bus namespace is not known yet"),
              std::string::npos);
    EXPECT_NE(text_of("home-asof").find("1 read error(s)"), std::string::npos);

    // It answers that there is none: health from the runs, no dead letters, said once.
    session.no_namespace_found.set(true);
    advance(10);
    EXPECT_EQ(queue_reads(), 0u);
    EXPECT_EQ(session.chain_health.peek().at("B"), (records::ChainHealth{100.0, 0, 0, 0}));
    EXPECT_EQ(session.last_checked.peek().size(), 2u);
    EXPECT_EQ(by_class("az-error home-poll-errors"), nullptr);
    advance(10);
    EXPECT_EQ(run_reads(), 15u);
    const auto said = entry_details("Home poll without queues");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("no Service Bus namespace was found"), std::string::npos);
}

TEST_F(HomePanelTest, RefreshBeforeTheChainsAreKnownDoesNotPutOffTheFirstSweep) {
    start(all_good(), {});
    host->click(button_titled("Refresh now"));
    host->settle();
    EXPECT_EQ(run_reads(), 0u);
    session.chains.set(five_workflows());
    advance(2);  // the next pass of the scheduler, not a whole interval later
    EXPECT_EQ(run_reads(), 5u);
}

TEST_F(HomePanelTest, ExpiredSessionShowsSignInAgainWhichClearsTheNotice) {
    std::vector<Json> rules{runs_fail("W1", kExpired), runs_ok("W2", {})};
    auto good = all_good();
    rules.insert(rules.end(), good.begin() + 2, good.end());
    rules.push_back({{"prefix", Argv{"login"}}, {"stdout", ""}});
    start(rules);
    advance(2);  // the first pass that sees the chains
    EXPECT_EQ(run_reads(), 2u);
    EXPECT_EQ(queue_reads(), 2u);  // one chunk of queues (both here), then the class ends it
    auto* sign_in = button_text("Sign in again");
    ASSERT_NE(sign_in, nullptr);
    EXPECT_EQ(std::get<1>(entries().back()), "Session expired reading workflow runs");

    host->click(sign_in);
    EXPECT_EQ(by_class("az-error home-poll-errors"), nullptr);  // emptied at once
    host->settle();
    EXPECT_EQ(az->wait_for_argvs_starting({"login"}, 1).size(), 1u);
    EXPECT_EQ(run_reads(), 4u);  // and swept again
}

TEST_F(HomePanelTest, PauseStopsTheSchedulerButRefreshNowStillSweeps) {
    start(all_good());
    advance(2);  // the first pass that sees the chains
    EXPECT_EQ(run_reads(), 5u);
    host->click(button_titled("Pause background polling"));
    EXPECT_NE(text_of("home-asof").find("chain polling paused"), std::string::npos);
    advance(120);
    EXPECT_EQ(run_reads(), 5u);

    auto* refresh = button_titled("Refresh now");
    ASSERT_NE(refresh, nullptr);
    host->click(refresh);
    // A second click while the first is under way starts nothing more.
    host->click(refresh);
    host->settle();
    EXPECT_EQ(run_reads(), 10u);
    // One overview load at mount, one for the refresh.
    EXPECT_EQ(az->argvs_starting({"functionapp", "list"}).size(), 2u);

    host->click(button_titled("Resume background polling"));
    advance(10);
    EXPECT_EQ(run_reads(), 15u);
}

TEST_F(HomePanelTest, UnclassifiedFailuresAreCountedAndListed) {
    std::vector<Json> rules;
    for (int i = 1; i <= 5; ++i)
        rules.push_back(runs_fail(fmt::format("W{}", i), fmt::format("ERROR: W{} is broken", i)));
    rules.push_back(queue_ok("q1", 0, 0));
    rules.push_back(queue_ok("q2", 0, 0));
    start(rules);
    advance(2);                  // the first pass that sees the chains
    EXPECT_EQ(run_reads(), 5u);  // no class: every read made
    EXPECT_EQ(entries(),
              (std::vector<Entry>{{ActivityLevel::Error, "Home poll read errors", "5 error(s)"}}));
    // Three lines and the rest counted.
    EXPECT_EQ(text_of("home-poll-error-line home-poll-error-hint"),
              "…and 2 more — see the Activity log.");
    EXPECT_NE(text_of("empty-small").find("Could not read run history"), std::string::npos);
}

TEST_F(HomePanelTest, AClosedCardMountsTheRowsItShowsAndShowAllTheRest) {
    start(all_good(), {});
    // Seven failing workflows, written as a check writes them.
    services::RunsMap read;
    for (int i = 0; i < 7; ++i) {
        const std::chrono::sys_seconds t{std::chrono::seconds{kBase - 60 * (i + 1)}};
        read[fmt::format("F{}", i)] = {{fmt::format("r{}", i), "Failed",
                                        fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", t), std::nullopt}};
    }
    session::write_chain_reads(session, "Z", std::move(read), {}, false);
    host->run_ready();
    auto rows = [&] {
        std::vector<std::string> names;
        host->dom().find([&](const DomNode& n) {
            if (n.has_class("home-wf-name")) names.push_back(n.text_content());
            return false;
        });
        return names;
    };
    auto show_button = [&] {
        return host->dom().find([](const DomNode& n) { return n.has_class("home-show-more"); });
    };
    EXPECT_EQ(rows(), (std::vector<std::string>{"F0", "F1", "F2", "F3", "F4"}));
    EXPECT_EQ(text_of("home-tile-value"), "7");  // the tile counts them all
    ASSERT_NE(show_button(), nullptr);
    EXPECT_EQ(show_button()->text_content(), "Show all 7");

    host->click(show_button());
    EXPECT_EQ(rows(), (std::vector<std::string>{"F0", "F1", "F2", "F3", "F4", "F5", "F6"}));
    EXPECT_EQ(show_button()->text_content(), "Show less");
    host->click(show_button());
    EXPECT_EQ(rows().size(), 5u);
}

TEST_F(HomePanelTest, NamesCutShortKeepTheirWholeTextInTheirTitle) {
    start(all_good(), {});
    // Two names alike in the part a narrow card shows, one failing and one running.
    const std::string inbound = "ShipInstructionProcessing-Inbound-FromCarrierGateway";
    const std::string outbound = "ShipInstructionProcessing-Outbound-ToWarehouse";
    const std::chrono::sys_seconds t{std::chrono::seconds{kBase - 60}};
    const std::string at = fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", t);
    session::write_chain_reads(session, "Z",
                               {{inbound, {{"r1", "Failed", at, std::nullopt}}},
                                {outbound, {{"r2", "Running", at, std::nullopt}}}},
                               {}, false);
    host->run_ready();
    std::vector<std::pair<std::string, std::string>> shown;
    host->dom().find([&](const DomNode& n) {
        if (n.has_class("home-wf-name") || n.has_class("home-wf-chain"))
            shown.emplace_back(n.text_content(), n.attr("title").value_or("<no title>"));
        return false;
    });
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{
                         {inbound, inbound}, {"Z", "Z"}, {outbound, outbound}, {"Z", "Z"}}));
}

// The fake's answer to the actions of one run.
Json actions_answer(const std::string& workflow, const std::string& run, const std::string& action,
                    const std::string& message, const Json& wait = nullptr) {
    const std::string url =
        "https://management.azure.com/subscriptions/sub-1/resourceGroups/rg-1/providers/"
        "Microsoft.Web/sites/logic-1/hostruntime/runtime/webhooks/workflow/api/management/"
        "workflows/" +
        workflow + "/runs/" + run + "/actions?api-version=2024-04-01";
    Json rule = {
        {"prefix", Argv{"rest", "--method", "GET"}},
        {"stdout_json",
         {{"value",
           {{{"name", "Parse"}, {"properties", {{"status", "Succeeded"}}}},
            {{"name", action},
             {"properties", {{"status", "Failed"}, {"error", {{"message", message}}}}}}}}}},
        {"flags", {{"--url", url}}}};
    if (!wait.is_null()) rule["wait_for_state"] = wait;
    return rule;
}

TEST_F(HomePanelTest, RunLogShowsTheSelectedRunOnly) {
    auto rules = all_good();
    rules[2] = runs_ok("W3", {run_json("r3", "Failed", kBase - 60)});  // a second failing row
    rules.insert(rules.begin(), actions_answer("W1", "r1", "Send", "boom", {{"w1", "go"}}));
    rules.insert(rules.begin(), actions_answer("W3", "r3", "Store", "disk full"));
    start(rules);
    advance(2);  // the first pass that sees the chains
    auto row = [this](const std::string& workflow) {
        return host->dom().find([&](const DomNode& n) {
            return n.tag == "tr" && n.attr("title") == "Show this run's action log" &&
                   n.text_content().find(workflow) != std::string::npos;
        });
    };
    ASSERT_NE(row("W1"), nullptr);
    ASSERT_NE(row("W3"), nullptr);
    host->click(row("W1"));
    EXPECT_EQ(text_of("loading-note"), "Loading run actions…");
    // Closed before the answer: the late answer shows nowhere.
    host->click(button_text("Close"));
    az->set_state({{"w1", "go"}});
    host->settle();
    EXPECT_EQ(by_class("app-card home-card home-console"), nullptr);

    // W1's run, then W3's while W1's answer is still out: W3's answers first, W1's last.
    az->set_state({{"w1", "held"}});
    host->click(row("W1"));
    host->click(row("W3"));
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (text_of("home-console-name") != "Store" && std::chrono::steady_clock::now() < until) {
        host->run_ready();
        std::this_thread::sleep_for(5ms);
    }
    az->set_state({{"w1", "go"}});
    host->settle();
    auto* console = by_class("app-card home-card home-console");
    ASSERT_NE(console, nullptr);
    EXPECT_NE(console->text_content().find("Run log — W3"), std::string::npos);
    EXPECT_EQ(text_of("home-console-name"), "Store") << console->text_content();
    EXPECT_EQ(text_of("home-console-body"), "disk full");
    // The same row again closes it.
    host->click(row("W3"));
    EXPECT_EQ(by_class("app-card home-card home-console"), nullptr);
}

// The tile labelled `label` (after its mark, when it has one).
DomNode* tile_node(TestHost& host, const std::string& label) {
    return host.dom().find([&](const DomNode& n) {
        const auto cls = n.attr("class").value_or("");
        return (cls == "home-tile" || cls.starts_with("home-tile ")) && !n.children.empty() &&
               n.children.front()->text_content().ends_with(label);
    });
}

// The value and sub-text of the tile labelled `label`.
std::string tile_text(TestHost& host, const std::string& label) {
    const auto* tile = tile_node(host, label);
    return tile ? tile->children.at(1)->text_content() + tile->children.at(2)->text_content()
                : "<none>";
}

// "class | title" of the tile labelled `label`; a tile with a title must show its mark, with the
// same title.
std::string tile_look(TestHost& host, const std::string& label) {
    const auto* tile = tile_node(host, label);
    if (!tile) return "<none>";
    const std::string title = tile->attr("title").value_or("");
    const DomNode* mark = nullptr;
    for (const auto* child : tile->children.front()->children)
        if (child->has_class("home-tile-mark")) mark = child;
    if (title.empty() != (mark == nullptr)) return "<a mark without a title, or the reverse>";
    if (mark && (mark->attr("title") != title || mark->text_content() != "⚠"))
        return "<a mark that does not say what failed>";
    return tile->attr("class").value_or("") + " | " + title;
}

TEST_F(HomePanelTest, OverviewFailuresNeverShowAsAllGood) {
    using zolm::testing::app_config_key_value;
    using zolm::testing::function_app_site;
    const Argv apps = zolm::testing::function_app_list_argv("sub-1", "rg-1");
    const Argv settings{"webapp",         "config", "appsettings",      "list",
                        "--subscription", "sub-1",  "--resource-group", "rg-1",
                        "--name",         "func-b", "--output",         "json"};
    const Json good_apps{{"argv", apps},
                         {"stdout_json", Json::array({function_app_site("func-a", "Running"),
                                                      function_app_site("func-b", "Running")})}};
    const Json a_settings{
        {"argv", Argv{"webapp", "config", "appsettings", "list", "--subscription", "sub-1",
                      "--resource-group", "rg-1", "--name", "func-a", "--output", "json"}},
        {"stdout_json", {{{"name", "Mode"}, {"value", "fast"}}}}};
    auto roles_of = [](const std::string& principal) {
        return zolm::testing::role_list_argv("sub-1", principal);
    };
    const Json apps_with_identities{
        {"argv", apps},
        {"stdout_json", Json::array({function_app_site("func-a", "Running", "p-a"),
                                     function_app_site("func-b", "Running", "p-b")})}};
    const struct {
        const char* name;
        std::vector<Json> rules;
        std::string drift;
        std::string gaps;
        std::vector<std::string> errors;
        std::string unhealthy = "—could not be read";  // the resource listing is not answered
        std::string drift_look = "home-tile | ";
        std::string gaps_look = "home-tile | ";
    } cases[] = {
        // No list: the figures are unknown, not zero.
        {"the app list fails",
         {Json{{"argv", apps}, {"stderr", "ERROR: denied"}, {"exit", 1}}},
         "—vs App Config",
         "—identities, no roles",
         {"Function Apps (config drift, RBAC gaps): ERROR: denied"},
         "—could not be read",
         "home-tile home-tile-warn | The Function App listing failed: ERROR: denied",
         "home-tile home-tile-warn | The Function App listing failed: ERROR: denied"},
        // func-b's settings do not read: its expected keys are not all "missing".
        // And a resource group without resources: a figure of 0, not a load under way.
        {"one app's settings fail",
         {good_apps, a_settings,
          Json{{"argv", settings}, {"stderr", "ERROR: settings denied"}, {"exit", 1}},
          Json{{"prefix", Argv{"resource", "list"}}, {"stdout_json", Json::array()}}},
         "2vs App Config",
         "0identities, no roles",
         {"Settings of func-b: ERROR: settings denied"},
         "0of 0 · ",
         "home-tile home-tile-bad home-tile-warn | Leaves out 1 Function App(s) whose settings "
         "could not be read."},
        // func-b's roles do not read: it is not counted as an identity without roles.
        {"one identity's roles fail",
         {apps_with_identities, a_settings,
          Json{{"argv", settings}, {"stdout_json", {{{"name", "Mode"}, {"value", "slow"}}}}},
          Json{{"argv", roles_of("p-a")}, {"stdout_json", Json::array()}},
          Json{{"argv", roles_of("p-b")}, {"stderr", "ERROR: roles denied"}, {"exit", 1}}},
         "3vs App Config",
         "1identities, no roles",
         {"Roles of func-b: ERROR: roles denied",
          "RBAC gaps leave out 1 identity(ies) whose roles could not be read."},
         "—could not be read",
         "home-tile home-tile-bad | ",
         "home-tile home-tile-bad home-tile-warn | Leaves out 1 identity(ies) whose roles "
         "could not be read."},
        // Nothing read: no figure at all, never "0".
        {"every per-app read fails",
         {apps_with_identities,
          Json{{"prefix", Argv{"webapp", "config", "appsettings", "list"}},
               {"stderr", "ERROR: settings denied"},
               {"exit", 1}},
          Json{{"argv", roles_of("p-a")}, {"stderr", "ERROR: roles denied"}, {"exit", 1}},
          Json{{"argv", roles_of("p-b")}, {"stderr", "ERROR: roles denied"}, {"exit", 1}}},
         "—vs App Config",
         "—identities, no roles",
         {"Config drift leaves out 2 Function App(s) whose settings could not be read.",
          "RBAC gaps leave out 2 identity(ies) whose roles could not be read."},
         "—could not be read",
         "home-tile home-tile-warn | Leaves out 2 Function App(s) whose settings could not "
         "be read.",
         "home-tile home-tile-warn | Leaves out 2 identity(ies) whose roles could not be "
         "read."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        records::clear_activity();
        std::vector<Json> rules = c.rules;
        rules.push_back({{"prefix", Argv{"appconfig", "kv", "list"}},
                         {"stdout_json", Json::array({app_config_key_value("Mode", "slow"),
                                                      app_config_key_value("Other", "x")})}});
        AzConfig config = profile();
        config.app_config_store = "store-1";
        az.emplace(scenario(rules));
        host.reset();
        host.emplace(
            [this, config] {
                return ui::component(Harness, HarnessProps{config, &session});
            },
            false);
        g_host = &*host;
        host->start();
        host->settle();
        EXPECT_EQ(tile_text(*host, "Config drift"), c.drift);
        EXPECT_EQ(tile_text(*host, "RBAC gaps"), c.gaps);
        EXPECT_EQ(tile_look(*host, "Config drift"), c.drift_look);
        EXPECT_EQ(tile_look(*host, "RBAC gaps"), c.gaps_look);
        EXPECT_TRUE(tile_text(*host, "Unhealthy res.").starts_with(c.unhealthy))
            << tile_text(*host, "Unhealthy res.");
        const auto* errors = by_class("az-error");
        ASSERT_NE(errors, nullptr);
        for (const auto& error : c.errors)
            EXPECT_NE(errors->text_content().find(error), std::string::npos)
                << errors->text_content();
    }
}

// The queue reads, the Function App listing and the resource listing fail as Azure fails: with an
// error, with a proxy's page, with broken JSON. No tile shows a count as if they had been read,
// no tile waits for a read that is over, and the texts are readable.
TEST_F(HomePanelTest, AFailedReadIsNeverANumber) {
    const struct {
        const char* name;
        Json answer;       // the failing reads' answer
        std::string line;  // how the failure reads
    } cases[] = {
        {"az fails",
         {{"stderr", "ERROR: (BadRequest) rejected\n"}, {"exit", 1}},
         "ERROR: (BadRequest) rejected"},
        {"a proxy's page",
         {{"stdout", "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head></html>"}},
         "Azure answered with something that is not JSON (first bytes: <!DOCTYPE html> "
         "<html><head><title>502 B…)"},
        {"broken JSON",
         {{"stdout", "[{\"name\": \"q1\", \"countDetails\": {\"activeMessageCount\": 3,"}},
         "Azure answered with something that is not JSON (first bytes: [{…)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto failing = [&](Json rule) {
            rule.update(c.answer);
            return rule;
        };
        auto rules = all_good();
        rules.resize(5);  // the runs, and no queue answered
        rules.push_back(failing({{"argv", queue_argv("q1")}}));
        rules.push_back(failing({{"argv", queue_argv("q2")}}));
        rules.push_back(
            failing({{"argv", zolm::testing::function_app_list_argv("sub-1", "rg-1")}}));
        rules.push_back(failing({{"prefix", Argv{"resource", "list"}}}));
        host.reset();
        records::clear_activity();
        start(rules);
        advance(2);  // the overview load and the first sweep
        EXPECT_EQ(queue_reads(), 2u);

        EXPECT_EQ(tile_text(*host, "Dead letters"), "—not read");
        EXPECT_EQ(tile_look(*host, "Dead letters"),
                  "home-tile home-tile-warn | Leaves out 2 queue(s) whose counts could not be read "
                  "on the last sweep: q1, q2.");
        EXPECT_EQ(tile_text(*host, "Unhealthy res."), "—could not be read");
        EXPECT_EQ(tile_look(*host, "Unhealthy res."),
                  "home-tile home-tile-warn | The resource listing failed: " + c.line);
        EXPECT_EQ(tile_text(*host, "Function errors"), "—see Functions tab");
        const std::string apps_failed =
            "home-tile home-tile-warn | The Function App listing failed: " + c.line;
        EXPECT_EQ(tile_look(*host, "Function errors"), apps_failed);
        EXPECT_EQ(tile_text(*host, "Config drift"), "—no store set");
        EXPECT_EQ(tile_look(*host, "Config drift"), apps_failed);
        EXPECT_EQ(tile_look(*host, "RBAC gaps"), apps_failed);

        // The overview's failures stand between the sweep's notices and the cards.
        const auto* panel = by_class("view-panel home-panel");
        ASSERT_NE(panel, nullptr);
        std::vector<std::string> order;
        for (const auto* child : panel->children) {
            const auto cls = child->attr("class").value_or("");
            if (cls.starts_with("az-error") || cls == "home-grid" || cls == "home-tiles")
                order.push_back(cls);
        }
        EXPECT_EQ(order, (std::vector<std::string>{"az-error home-poll-errors", "az-error",
                                                   "home-grid", "home-tiles"}));
        const std::string overview_errors = text_of("az-error");
        EXPECT_NE(overview_errors.find("Resource health: " + c.line), std::string::npos)
            << overview_errors;
        EXPECT_EQ(text_of("home-poll-error-line"), "Counts of queue q1: " + c.line + " (chain A)");
        for (const auto& shown : {overview_errors, text_of("az-error home-poll-errors")})
            EXPECT_EQ(shown.find("json.exception"), std::string::npos) << shown;
    }
}

// A queue the last sweep could not read leaves the figure, with what it held before.
TEST_F(HomePanelTest, DeadLettersLeaveOutTheQueuesTheLastSweepCouldNotRead) {
    start(all_good());
    advance(2);
    EXPECT_EQ(tile_text(*host, "Dead letters"), "71 queue(s)");
    EXPECT_EQ(tile_look(*host, "Dead letters"), "home-tile home-tile-bad | ");

    auto rules = all_good();
    rules[6] = {{"argv", queue_argv("q2")}, {"stderr", "ERROR: gone"}, {"exit", 1}};
    az->set_scenario(scenario(rules));
    advance(12);  // the next sweep
    EXPECT_EQ(queue_reads(), 4u);
    EXPECT_EQ(tile_text(*host, "Dead letters"), "00 queue(s)");
    EXPECT_EQ(tile_look(*host, "Dead letters"),
              "home-tile home-tile-warn | Leaves out 1 queue(s) whose counts could not be read on "
              "the last sweep: q2.");
    // The card still lists what was last read of it, as of that read.
    EXPECT_NE(host->dom().find(
                  [](const DomNode& n) { return n.text_content() == "Dead-letter backlog"; }),
              nullptr);

    az->set_scenario(scenario(all_good()));
    advance(12);
    EXPECT_EQ(queue_reads(), 6u);
    EXPECT_EQ(tile_look(*host, "Dead letters"), "home-tile home-tile-bad | ");
}

// A run as the Logic App's run list gives it, with its trigger and correlation; `ended` seconds
// after its start when it has finished.
Json full_run(const std::string& workflow, const std::string& name, const std::string& status,
              std::int64_t start, std::optional<std::int64_t> ended = std::nullopt) {
    auto at = [](std::int64_t secs) {
        return fmt::format("{:%Y-%m-%dT%H:%M:%S}.1234567Z",
                           std::chrono::sys_seconds{std::chrono::seconds{secs}});
    };
    Json trigger{{"name", "When_messages_are_available_in_a_queue"},
                 {"startTime", at(start)},
                 {"endTime", at(start)},
                 {"scheduledTime", at(start)},
                 {"originHistoryName", name},
                 {"correlation", {{"clientTrackingId", name}}},
                 {"status", "Succeeded"}};
    Json properties{{"waitEndTime", at(start)},
                    {"startTime", at(start)},
                    {"status", status},
                    {"correlation", {{"clientTrackingId", name}}},
                    {"workflow",
                     {{"id", "/workflows/" + workflow + "/versions/08584700000000000000"},
                      {"name", "08584700000000000000"},
                      {"type", "workflows/versions"}}},
                    {"trigger", std::move(trigger)},
                    {"outputs", Json::object()}};
    if (ended) properties["endTime"] = at(start + *ended);
    return {{"id", "/workflows/" + workflow + "/runs/" + name},
            {"name", name},
            {"type", "workflows/runs"},
            {"properties", std::move(properties)}};
}

// `az servicebus queue show` of a queue with these counts.
Json full_queue(const std::string& queue, int active, int dead) {
    return {{"accessedAt", "2024-05-08T11:59:00.000000+00:00"},
            {"autoDeleteOnIdle", "P10675199DT2H48M5.4775807S"},
            {"countDetails",
             {{"activeMessageCount", active},
              {"deadLetterMessageCount", dead},
              {"scheduledMessageCount", 0},
              {"transferDeadLetterMessageCount", 0},
              {"transferMessageCount", 0}}},
            {"createdAt", "2023-01-10T08:00:00.000000+00:00"},
            {"deadLetteringOnMessageExpiration", false},
            {"defaultMessageTimeToLive", "P14D"},
            {"duplicateDetectionHistoryTimeWindow", "PT10M"},
            {"enableBatchedOperations", true},
            {"enableExpress", false},
            {"enablePartitioning", false},
            {"id", std::string("/subscriptions/sub-1/resourceGroups/rg-1/providers/"
                               "Microsoft.ServiceBus/namespaces/") +
                       kNs + "/queues/" + queue},
            {"location", "westeurope"},
            {"lockDuration", "PT1M"},
            {"maxDeliveryCount", 10},
            {"maxMessageSizeInKilobytes", 256},
            {"maxSizeInMegabytes", 1024},
            {"messageCount", active + dead},
            {"name", queue},
            {"requiresDuplicateDetection", false},
            {"requiresSession", false},
            {"resourceGroup", "rg-1"},
            {"sizeInBytes", 0},
            {"status", "Active"},
            {"type", "Microsoft.ServiceBus/Namespaces/Queues"},
            {"updatedAt", "2023-01-10T08:00:00.000000+00:00"}};
}

// az's refusal of a queue read, and az rest's of a run-history read.
std::string queue_refused(const std::string& queue) {
    const std::string message = fmt::format(
        "The client 'ops@contoso.com' with object id "
        "'00000000-0000-0000-0000-00000000abcd' does not have authorization to perform "
        "action 'Microsoft.ServiceBus/namespaces/queues/read' over scope "
        "'/subscriptions/sub-1/resourceGroups/rg-1/providers/Microsoft.ServiceBus/"
        "namespaces/{}/queues/{}' or the scope is invalid. If access was recently "
        "granted, please refresh your credentials.",
        kNs, queue);
    return fmt::format("ERROR: (AuthorizationFailed) {}\nCode: AuthorizationFailed\nMessage: {}\n",
                       message, message);
}
std::string runs_refused(const std::string& workflow) {
    return fmt::format(
        "ERROR: Forbidden({{\"error\":{{\"code\":\"AuthorizationFailed\",\"message\":\"The client "
        "'ops@contoso.com' with object id '00000000-0000-0000-0000-00000000abcd' does not have "
        "authorization to perform action "
        "'Microsoft.Web/sites/hostruntime/webhooks/api/workflows/runs/read' over scope "
        "'/subscriptions/sub-1/resourceGroups/rg-1/providers/Microsoft.Web/sites/logic-1/"
        "hostruntime/runtime/webhooks/workflow/api/management/workflows/{}' or the scope is "
        "invalid. If access was recently granted, please refresh your credentials.\"}}}})\n",
        workflow);
}

// The value of the tile labelled `label`.
std::string tile_value(TestHost& host, const std::string& label) {
    const auto* tile = tile_node(host, label);
    return tile ? tile->children.at(1)->text_content() : "<none>";
}

// The run tiles stand on the runs read, whatever the queue reads did; a failure names the read it
// came from, and its line names the chain and the queue or workflow.
TEST_F(HomePanelTest, RunFiguresStandOnTheRunReadsAndFailuresNameTheirRead) {
    // W1's newest run failed; W2 runs for ten minutes where its runs take one: stuck.
    const std::vector<Json> runs{
        {{"argv", runs_argv("W1")},
         {"stdout_json",
          {{"value",
            {full_run("W1", "r1", "Failed", kBase - 600, 10),
             full_run("W1", "r0", "Succeeded", kBase - 900, 10)}}}}},
        {{"argv", runs_argv("W2")},
         {"stdout_json",
          {{"value",
            {full_run("W2", "live", "Running", kBase - 600),
             full_run("W2", "ok", "Succeeded", kBase - 3600, 60)}}}}},
        {{"argv", runs_argv("W3")},
         {"stdout_json", {{"value", {full_run("W3", "ok", "Succeeded", kBase - 60, 5)}}}}},
        {{"argv", runs_argv("W4")},
         {"stdout_json", {{"value", {full_run("W4", "ok", "Succeeded", kBase - 60, 5)}}}}},
        {{"argv", runs_argv("W5")},
         {"stdout_json", {{"value", {full_run("W5", "ok", "Succeeded", kBase - 60, 5)}}}}},
    };
    auto no_runs = runs;
    for (auto& rule : no_runs)
        rule["stdout_json"] = {{"value", Json::array()}};
    const Json q1{{"argv", queue_argv("q1")}, {"stdout_json", full_queue("q1", 2, 0)}};
    const Json q2{{"argv", queue_argv("q2")}, {"stdout_json", full_queue("q2", 1, 7)}};
    const Json q1_refused{{"argv", queue_argv("q1")}, {"stderr", queue_refused("q1")}, {"exit", 1}};
    auto refused = [](const std::string& workflow) {
        return Json{{"argv", runs_argv(workflow)}, {"stderr", runs_refused(workflow)}, {"exit", 1}};
    };
    auto with = [](std::vector<Json> rules, std::vector<Json> first) {
        first.insert(first.end(), rules.begin(), rules.end());
        return first;  // the fake takes the first rule that fits
    };

    const std::string queue_notice =
        "Azure refused authorization reading queue counts — this account lacks the role needed on "
        "this Service Bus namespace. Signing in again will not fix this.";
    const std::string runs_notice =
        "Azure refused authorization reading run history — this account lacks the role needed on "
        "this Logic App. Signing in again will not fix this.";
    const std::string queue_check =
        "Check with: az role assignment list --assignee <you> --scope <namespace id> "
        "--include-inherited — Reader on the namespace is enough to read queue counts.";
    const std::string runs_check =
        "Check with: az role assignment list --assignee <you> --scope <logic app id> "
        "--include-inherited — Reader is not enough for hostruntime calls; Contributor is.";
    const std::string b_unread =
        "The run history of 2 workflow(s) could not be read on the last sweep: W4 (chain B), W5 "
        "(chain B).\nThe figure counts their runs as last read.";
    const std::string none_read =
        "The run history of 5 workflow(s) could not be read on the last sweep: W1 (chain A), W2 "
        "(chain A), W3 (chain A), W4 (chain B), W5 (chain B).";
    const struct {
        const char* name;
        std::vector<Json> rules;
        // Still failing, Running now, Stuck runs: value, and "class | title".
        std::array<std::string, 3> values;
        std::array<std::string, 3> looks;
        std::string notice;
        std::string check;         // the missing role's "Check with" line
        Entry classed;             // the activity entry of the class
        std::string first_error;   // how the first failure reads in the activity log
        std::string failing_card;  // the "Still failing" card's text when it lists no row
    } cases[] = {
        {"only a queue refused",
         with(runs, {q1_refused, q2}),
         {"1", "1", "1"},
         {"home-tile home-tile-bad | ", "home-tile | ", "home-tile home-tile-bad | "},
         queue_notice,
         queue_check,
         {ActivityLevel::Error, "Missing role reading queue counts", "rg-1/sbns-prod"},
         "Counts of queue q1: ERROR: (AuthorizationFailed) The client",
         ""},
        {"a queue refused, runs read and none found",
         with(no_runs, {q1_refused, q2}),
         {"0", "0", "0"},
         {"home-tile | ", "home-tile | ", "home-tile | "},
         queue_notice,
         queue_check,
         {ActivityLevel::Error, "Missing role reading queue counts", "rg-1/sbns-prod"},
         "Counts of queue q1: ERROR: (AuthorizationFailed) The client",
         "Azure returned no runs for any of this profile's 2 chain(s)."},
        // W4 refused ends the run reads after its chunk: W5 is not read either.
        {"one chain's runs refused",
         with(runs, {refused("W4"), q1, q2}),
         {"1", "1", "1"},
         {"home-tile home-tile-bad home-tile-warn | " + b_unread,
          "home-tile home-tile-warn | " + b_unread,
          "home-tile home-tile-bad home-tile-warn | " + b_unread},
         runs_notice,
         runs_check,
         {ActivityLevel::Error, "Missing role reading workflow runs", "rg-1/logic-1"},
         "Run history of workflow W4: ERROR: Forbidden(",
         ""},
        {"no chain's runs read",
         with(runs, {refused("W1"), refused("W2"), q1, q2}),
         {"—", "—", "—"},
         {"home-tile home-tile-warn | " + none_read, "home-tile home-tile-warn | " + none_read,
          "home-tile home-tile-warn | " + none_read},
         runs_notice,
         runs_check,
         {ActivityLevel::Error, "Missing role reading workflow runs", "rg-1/logic-1"},
         "Run history of workflow W1: ERROR: Forbidden(",
         "Could not read run history — the queue counts below came back fine"},
    };
    const std::array<std::string, 3> labels{"Still failing", "Running now", "Stuck runs"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.reset();
        records::clear_activity();
        start(c.rules);
        advance(2);  // the first pass that sees the chains
        ASSERT_FALSE(session.run_digests.peek().empty());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(labels[i]);
            EXPECT_EQ(tile_value(*host, labels[i]), c.values[i]);
            EXPECT_EQ(tile_look(*host, labels[i]), c.looks[i]);
        }
        if (c.values[0] == "—") {
            for (const auto& label : labels)
                EXPECT_TRUE(tile_text(*host, label).ends_with("not read")) << label;
        }

        const auto* notices = by_class("az-error home-poll-errors");
        ASSERT_NE(notices, nullptr);
        EXPECT_EQ(text_of("home-poll-error-line"), c.notice);
        EXPECT_EQ(text_of("home-poll-error-line home-poll-error-hint home-poll-error-check"),
                  c.check);
        const auto log = entries();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(std::get<1>(log[0]), "Home poll read errors");
        EXPECT_EQ(log[1], c.classed);
        const auto errors = entry_details("Home poll read errors").at(0);
        EXPECT_TRUE(errors.starts_with(c.first_error)) << errors;
        if (!c.failing_card.empty()) {
            EXPECT_TRUE(text_of("empty-small").starts_with(c.failing_card))
                << text_of("empty-small");
        }
        // No name of ours in what is shown or logged, and a refused queue is never a refused run
        // history.
        const std::string page = host->dom().serialize();
        for (const auto& shown : {page, errors}) {
            for (const char* inner : {"check_queue", "list_runs", "check_workflow"})
                EXPECT_EQ(shown.find(inner), std::string::npos) << shown;
        }
        if (c.notice == queue_notice) {
            EXPECT_EQ(page.find("run history"), std::string::npos);
        }
    }
}

// The Home card titled `title`: the text beside its title, and its body.
const DomNode* home_card(TestHost& host, const std::string& title) {
    return host.dom().find([&](const DomNode& n) {
        return n.has_class("home-card") && !n.children.empty() &&
               n.children.front()->children.front()->text_content() == title;
    });
}
std::string card_count(TestHost& host, const std::string& title) {
    const auto* card = home_card(host, title);
    return card ? card->children.front()->children.at(1)->text_content() : "<no card>";
}
std::string card_body(TestHost& host, const std::string& title) {
    const auto* card = home_card(host, title);
    return card ? card->children.at(1)->text_content() : "<no card>";
}

// A running run is judged stuck by the read that saw it: shown an hour later without another
// read, the figure is the same. The cards and tiles that show runs and counts say when they were
// read, also when no chain's reads were all made.
TEST_F(HomePanelTest, StuckRunsAreJudgedWhenReadAndTheCardsSayWhenTheyRead) {
    // W1's runs take a minute: "old" has run ten when read, "young" half a minute.
    const Json w1{{"argv", runs_argv("W1")},
                  {"stdout_json",
                   {{"value",
                     {full_run("W1", "young", "Running", kBase - 30),
                      full_run("W1", "old", "Running", kBase - 600),
                      full_run("W1", "ok1", "Succeeded", kBase - 3600, 60),
                      full_run("W1", "ok2", "Succeeded", kBase - 7200, 60)}}}}};
    const Json w2{{"argv", runs_argv("W2")},
                  {"stdout_json", {{"value", {full_run("W2", "ok", "Succeeded", kBase - 60, 5)}}}}};
    // q1 is refused, so no chain's reads are all made and no chain is checked.
    const Json q1_refused{{"argv", queue_argv("q1")}, {"stderr", queue_refused("q1")}, {"exit", 1}};
    const Json q2{{"argv", queue_argv("q2")}, {"stdout_json", full_queue("q2", 1, 7)}};
    records::ChainDetail s_chain;
    s_chain.label = "S";
    s_chain.steps = {{"W1", "queue:q1", ""}};
    s_chain.queues = {"q1"};
    records::ChainDetail t_chain;
    t_chain.label = "T";
    t_chain.steps = {{"W2", "queue:q2", ""}};
    t_chain.queues = {"q1", "q2"};
    start({w1, w2, q1_refused, q2}, {s_chain, t_chain});
    advance(2);  // the first pass that sees the chains
    ASSERT_EQ(run_reads(), 2u);
    ASSERT_EQ(queue_reads(), 2u);
    ASSERT_TRUE(session.last_checked.peek().empty());

    auto shows_the_read = [&] {
        EXPECT_EQ(tile_text(*host, "Stuck runs"), "1all chains");
        EXPECT_EQ(tile_text(*host, "Running now"), "21 chain(s)");
        EXPECT_EQ(card_count(*host, "Workflows running"), "as of 12:00");
        EXPECT_EQ(card_count(*host, "Dead-letter backlog"), "as of 12:00");
    };
    shows_the_read();
    EXPECT_EQ(tile_text(*host, "Still failing"), "0last 3d · 0s ago");

    // An hour on, with polling paused: the same figures, from the same read.
    host->click(button_titled("Pause background polling"));
    advance(3660);
    ASSERT_EQ(run_reads(), 2u);
    shows_the_read();
    EXPECT_EQ(tile_text(*host, "Still failing"), "0last 3d · 1h ago");

    // A later read of another of the chain's workflows leaves W1 as its own read judged it.
    const services::KpiClock::time_point later{std::chrono::seconds(virtual_clock().now)};
    session::write_chain_reads(
        session, "S",
        {{"W3", {{"done", "Succeeded", "2024-05-08T12:59:00Z", "2024-05-08T12:59:05Z"}}}},
        {{"W3", later}}, false);
    host->run_ready();
    EXPECT_EQ(tile_text(*host, "Stuck runs"), "1all chains");
    EXPECT_EQ(card_count(*host, "Workflows running"), "as of 13:01");
}

// A read that found no runs, or queues without messages, is a read all the same: the cards say
// when it was made. A failed read is none: they keep the time of the last read that succeeded.
TEST_F(HomePanelTest, AReadThatFindsNothingSaysWhenItWasMadeAndAFailedOneDoesNot) {
    const Json w2_fails = runs_fail("W2", "ERROR: boom");
    const struct {
        const char* estate;
        int dead_letters;  // an old backlog shows the dead-letter card
        // W2's read always fails: the chain's reads are never all made, so what W1's brought is
        // merged into what the chain holds, as a chain check merges its reads.
        bool w2_unread;
    } cases[] = {{"quiet", 0, false},
                 {"quiet but for an old backlog", 4, false},
                 {"quiet, with a workflow that cannot be read", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.estate);
        records::ChainDetail chain;
        chain.label = "S";
        chain.steps = {{"W1", "queue:q1", ""}};
        chain.queues = {"q1"};
        std::vector<Json> empty_reads{runs_ok("W1", {}), queue_ok("q1", 0, c.dead_letters)};
        if (c.w2_unread) {
            chain.steps.push_back({"W2", "", ""});
            empty_reads.push_back(w2_fails);
        }
        const std::size_t runs_per_sweep = chain.steps.size();
        start(empty_reads, {chain});
        advance(2);  // the first pass that sees the chain, at 12:00:02
        ASSERT_EQ(run_reads(), runs_per_sweep);
        ASSERT_EQ(queue_reads(), 1u);
        auto shows_the_read_at = [&](const std::string& time, std::int64_t counts_read) {
            EXPECT_EQ(card_count(*host, "Workflows running"), "as of " + time);
            EXPECT_EQ(card_body(*host, "Workflows running"), "No workflows running right now.");
            // The dead-letter card says the newest of these.
            EXPECT_EQ(session.counts_read_at.peek(),
                      (session::LastCheckedMap{{"S", static_cast<std::uint64_t>(counts_read)}}));
            EXPECT_EQ(card_count(*host, "Dead-letter backlog"),
                      c.dead_letters ? "as of " + time : "<no card>");
        };
        shows_the_read_at("12:00", kBase + 2);
        EXPECT_EQ(tile_text(*host, "Still failing"), "0last 3d · 0s ago");

        // An hour on, every read fails: the cards keep the time of the reads at 12:00.
        host->click(button_titled("Pause background polling"));
        advance(3600);
        az->set_scenario(
            scenario({runs_fail("W1", "ERROR: boom"),
                      w2_fails,
                      {{"argv", queue_argv("q1")}, {"stderr", "ERROR: boom"}, {"exit", 1}}}));
        host->click(button_titled("Refresh now"));
        host->settle();
        ASSERT_EQ(run_reads(), 2 * runs_per_sweep);
        ASSERT_EQ(queue_reads(), 2u);
        shows_the_read_at("12:00", kBase + 2);

        // Reads that find nothing again move them on.
        az->set_scenario(scenario(empty_reads));
        host->click(button_titled("Refresh now"));
        host->settle();
        ASSERT_EQ(run_reads(), 3 * runs_per_sweep);
        shows_the_read_at("13:00", kBase + 3602);
        EXPECT_EQ(tile_text(*host, "Still failing"), "0last 3d · 0s ago");
        host.reset();
    }
}

// A figure read before keeps showing when a later read fails, marked as older.
TEST_F(HomePanelTest, AFigureFromAnEarlierReadSaysTheLastReadFailed) {
    const Json resources{{"prefix", Argv{"resource", "list"}}, {"stdout_json", Json::array()}};
    start({resources}, {});
    EXPECT_TRUE(tile_text(*host, "Unhealthy res.").starts_with("0of 0 · "));
    EXPECT_EQ(tile_look(*host, "Unhealthy res."), "home-tile | ");

    az->set_scenario(scenario({}));
    host->click(button_titled("Refresh now"));
    host->settle();
    EXPECT_EQ(az->argvs_starting({"resource", "list"}).size(), 2u);
    EXPECT_TRUE(tile_text(*host, "Unhealthy res.").starts_with("0of 0 · "));
    EXPECT_EQ(tile_look(*host, "Unhealthy res."),
              "home-tile home-tile-warn | The resource listing failed: ERROR: unexpected "
              "call\nThe figure shown is from an earlier read.");
}

TEST_F(HomePanelTest, CostIsAWholeNumberWithoutASignOfZero) {
    const struct {
        double total;
        std::string shown;
    } cases[] = {
        {-0.4, "0 EUR"}, {-0.5, "0 EUR"}, {-0.6, "-1 EUR"}, {2.5, "2 EUR"}, {3.5, "4 EUR"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        host.reset();
        start(
            {testing::cost_query_rule(testing::cost_query_answer(Json::array({{c.total, "EUR"}})))},
            {});
        EXPECT_EQ(tile_text(*host, "Cost MTD"), c.shown + "this res. group");
    }
    // Amounts in two currencies are never added up.
    host.reset();
    start({testing::cost_query_rule(
              testing::cost_query_answer(Json::array({{412.37, "EUR"}, {12.5, "USD"}})))},
          {});
    EXPECT_EQ(tile_text(*host, "Cost MTD"), "412 EUR + 12 USD" + std::string("this res. group"));
    // However narrow the tile, its title holds the whole text; after a failed read, ahead of what
    // failed.
    EXPECT_EQ(tile_node(*host, "Cost MTD")->attr("title"), "412 EUR + 12 USD");
    az->set_scenario(scenario({}));
    host->click(button_titled("Refresh now"));
    host->settle();
    EXPECT_EQ(tile_node(*host, "Cost MTD")->attr("title"),
              "412 EUR + 12 USD\nThe cost read failed: ERROR: unexpected call\nThe figure shown is "
              "from an earlier read.");
}

TEST_F(HomePanelTest, FunctionErrorsFollowTheCacheTheFunctionsTabJustWrote) {
    start({{{"argv", zolm::testing::function_app_list_argv("sub-1", "rg-1")},
            {"stdout_json", Json::array()}}},
          {});
    EXPECT_EQ(tile_text(*host, "Function errors"), "—see Functions tab");
    records::FunctionsSnapshot fetched;
    fetched.metrics = {{"func-a", {{"Ingest", 10, 120, ""}, {"Route", 4, 30, ""}}}};
    fetched.last_fetched = static_cast<std::uint64_t>(kBase);
    records::save_functions_cache("sub-1", "rg-1", "logic-1", fetched);
    advance(1);  // within a second, not at the next quarter-minute tick
    const auto* tile = tile_node(*host, "Function errors");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->children.at(1)->text_content(), "150");
}

// The Function errors tile counts what the Functions tab's last fetch read and names the apps it
// could not read; the tab itself says which and why. Before any fetch, or when no app was read,
// there is no figure.
TEST_F(HomePanelTest, FunctionErrorsCountOnlyTheAppsTheLastFetchRead) {
    using zolm::testing::function_metrics_query;
    using zolm::testing::insights_metrics_answer;
    using zolm::testing::insights_query_argv;
    const std::string denied =
        "ERROR: (AuthorizationFailed) The client 'ops@contoso.com' with object id "
        "'5f1c7d2e-8a41-4c0b-9d3e-2b6a0f4e7c11' does not have authorization to perform action "
        "'microsoft.insights/components/query/read' over scope '/subscriptions/sub-1/"
        "resourceGroups/rg-1/providers/microsoft.insights/components/insights-1' or the scope is "
        "invalid. If access was recently granted, please refresh your credentials.";
    auto metrics_of = [&](const std::string& app, const std::optional<Json>& rows) {
        Json rule{{"argv", insights_query_argv("sub-1", "rg-1", "insights-1",
                                               function_metrics_query(app, 30), 30)}};
        if (rows) {
            rule["stdout_json"] = insights_metrics_answer(*rows);
        } else {
            rule["stderr"] = "\n" + denied + "\nCode: AuthorizationFailed\nMessage: " +
                             denied.substr(std::string("ERROR: (AuthorizationFailed) ").size()) +
                             "\n";
            rule["exit"] = 1;
        }
        return rule;
    };
    const Json a_read = Json::array({Json::array({"Ingest", 10, 120, "2024-05-08T11:00:00Z"})});
    const struct {
        const char* name;
        bool fetch;
        std::optional<Json> a_rows;
        std::optional<Json> b_rows;
        std::string tile;
        std::string look;
        std::string line;  // the Functions tab's
    } cases[] = {
        {"never fetched", false, {}, {}, "—see Functions tab", "home-tile | ", ""},
        {"every app refused", true, std::nullopt, std::nullopt, "—0s ago",
         "home-tile home-tile-warn | No Function App's metrics could be read on the last fetch: "
         "func-a, func-b.\nThe Functions tab says why.",
         "Metrics could not be read for func-a, func-b: " + denied},
        {"one app refused", true, a_read, std::nullopt, "1200s ago",
         "home-tile home-tile-bad home-tile-warn | Leaves out 1 Function App(s) whose metrics "
         "could not be read on the last fetch: func-b.\nThe Functions tab says why.",
         "Metrics could not be read for func-b: " + denied},
        {"every app read", true, a_read, Json::array(), "1200s ago", "home-tile home-tile-bad | ",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zolm::testing::TempDataRoots case_roots;
        std::vector<Json> rules{
            {{"argv", zolm::testing::function_app_list_argv("sub-1", "rg-1")},
             {"stdout_json", Json::array({zolm::testing::function_app_site("func-a", "Running"),
                                          zolm::testing::function_app_site("func-b", "Running")})}},
            {{"argv", zolm::testing::insights_names_argv("sub-1", "rg-1")},
             {"stdout_json", Json::array({{{"name", "insights-1"},
                                           {"kind", "web"},
                                           {"location", "westeurope"},
                                           {"properties", {{"ApplicationId", "insights-1"}}}}})}},
            metrics_of("func-a", c.a_rows),
            metrics_of("func-b", c.b_rows)};
        for (const auto& app : {"func-a", "func-b"}) {
            rules.push_back({{"argv", zolm::testing::function_list_argv("sub-1", "rg-1", app)},
                             {"stdout_json", Json::array({zolm::testing::function_envelope(
                                                 app, "Ingest", "dotnet", false)})}});
        }
        az.emplace(scenario(rules));
        host.emplace(
            [this] {
                return ui::component(HomeAndFunctions, HarnessProps{profile(), &session});
            },
            false);
        g_host = &*host;
        host->start();
        host->settle();
        if (c.fetch) {
            ASSERT_NE(button_text("Fetch Metrics"), nullptr);
            host->click(button_text("Fetch Metrics"));
            host->settle();
            EXPECT_EQ(az->argvs_starting({"monitor", "app-insights", "query"}).size(), 2u);
        }
        advance(1);  // Home reads the file the Functions tab wrote

        EXPECT_EQ(tile_text(*host, "Function errors"), c.tile);
        EXPECT_EQ(tile_look(*host, "Function errors"), c.look);
        const auto* line = by_class("az-error func-metrics-failed");
        EXPECT_EQ(line ? line->text_content() : "", c.line);
        if (line) {
            EXPECT_EQ(line->attr("title"), c.line);
        }
        // An app whose query failed shows no figures.
        EXPECT_EQ(host->dom().find([](const DomNode& n) {
            return n.text_content() == "Errors: 120";
        }) != nullptr,
                  c.a_rows.has_value());
        host.reset();
    }
}

// `n` runs newest first, the oldest `failed` of them failed.
std::vector<Json> run_series(int n, int failed) {
    std::vector<Json> runs;
    for (int i = 0; i < n; ++i)
        runs.push_back(run_json(fmt::format("r{}", i), i >= n - failed ? "Failed" : "Succeeded",
                                kBase - 60 * (i + 1)));
    return runs;
}

TEST_F(HomePanelTest, TheSweepKeepsTheDepthTheDetailViewReadChainsAt) {
    records::ChainDetail chain;
    chain.label = "A";
    chain.steps = {{"W1", "", ""}, {"W2", "", ""}};
    std::vector<Json> rules;
    for (const auto& workflow : {"W1", "W2"}) {
        rules.push_back(
            {{"argv", runs_argv(workflow, 10)}, {"stdout_json", {{"value", run_series(10, 0)}}}});
        rules.push_back(
            {{"argv", runs_argv(workflow, 20)}, {"stdout_json", {{"value", run_series(20, 1)}}}});
    }
    start_beside_detail(scenario(rules), chain);
    advance(2);  // the Home sweep, ten runs a workflow
    EXPECT_EQ(session.runs_by_chain.peek().at("A").at("W1").size(), 10u);

    // The detail view checks twenty a workflow.
    session.selected_chain.set("A");
    host->run_ready();
    host->click(button_text("Check"));
    host->settle();
    const records::ChainHealth deep{95.0, 0, 0, 0};  // 38 of 40, the oldest of each failed
    EXPECT_EQ(session.chain_health.peek().at("A"), deep);

    // The next sweeps read as deep again: the runs and figures never go back to ten.
    advance(20);
    EXPECT_EQ(az->argvs_starting(runs_argv("W1", 20)).size(), 3u);
    EXPECT_EQ(session.runs_by_chain.peek().at("A").at("W1").size(), 20u);
    EXPECT_EQ(session.chain_health.peek().at("A"), deep);
    // The last sweep, at 22 s, read both.
    EXPECT_EQ(session.run_digests.peek(),
              zolm::testing::digested(session.runs_by_chain.peek(), sweep_time(22)));
    const auto* rate =
        host->dom().find([](const DomNode& n) { return n.has_class("header-kpi-val"); });
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->text_content(), "95.0%");
}

// The detail view's figures: "Succ=…" and the sample they name ("" when they need none).
std::pair<std::string, std::string> detail_rate_and_sample(TestHost& host) {
    const auto* rate =
        host.dom().find([](const DomNode& n) { return n.has_class("header-kpi-val"); });
    const auto* sample =
        host.dom().find([](const DomNode& n) { return n.has_class("header-kpi-sample"); });
    return {rate ? rate->text_content() : "<none>", sample ? sample->text_content() : ""};
}

TEST_F(HomePanelTest, ACheckThatEndsWhileASweepIsOutKeepsItsDepthEverywhere) {
    records::ChainDetail chain;
    chain.label = "A";
    chain.steps = {{"W1", "", ""}, {"W2", "", ""}};
    // The ten-run reads of the second sweep wait until the test has seen the check end.
    auto rules_with = [](bool shallow_held) {
        std::vector<Json> rules;
        for (const auto& [workflow, failed] : {std::pair{"W1", 5}, std::pair{"W2", 3}}) {
            Json shallow{{"argv", runs_argv(workflow, 10)},
                         {"stdout_json", {{"value", run_series(10, 0)}}}};
            if (shallow_held) shallow["wait_for_state"] = {{"check", "ended"}};
            rules.push_back(shallow);
            rules.push_back({{"argv", runs_argv(workflow, 100)},
                             {"stdout_json", {{"value", run_series(100, failed)}}}});
        }
        return rules;
    };
    start_beside_detail(scenario(rules_with(false)), chain);
    advance(2);  // the first sweep: ten runs a workflow, all good
    session.selected_chain.set("A");
    host->run_ready();
    // The sweep read ten, the picker says twenty: the figures say what they cover.
    EXPECT_EQ(detail_rate_and_sample(*host),
              (std::pair<std::string, std::string>{"100.0%", "last 10"}));

    // "Last 100" reads nothing yet, and the label stays true.
    auto* picker = host->dom().find([](const DomNode& n) { return n.has_class("select-depth"); });
    ASSERT_NE(picker, nullptr);
    host->change(picker, "100");
    EXPECT_EQ(detail_rate_and_sample(*host),
              (std::pair<std::string, std::string>{"100.0%", "last 10"}));
    EXPECT_EQ(az->argvs_starting(runs_argv("W1", 100)).size(), 0u);

    // A sweep that read ten a workflow ends after the hundred-run check: it leaves the chain.
    az->set_scenario(scenario(rules_with(true)));
    host->click(button_titled("Refresh now"));
    host->click(button_text("Check"));
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!button_text("Check") && std::chrono::steady_clock::now() < until) {
        host->run_ready();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_NE(button_text("Check"), nullptr);  // the check has ended
    az->set_state({{"check", "ended"}});       // now the sweep's reads answer
    host->settle();
    const records::ChainHealth deep{96.0, 0, 0, 0};  // 192 of 200
    EXPECT_EQ(session.chain_health.peek().at("A"), deep);
    EXPECT_EQ(session.runs_by_chain.peek().at("A").at("W1").size(), 100u);
    EXPECT_EQ(detail_rate_and_sample(*host), (std::pair<std::string, std::string>{"96.0%", ""}));

    // Two more sweeps read a hundred: the list, the detail, the digests and the label agree.
    const std::size_t shallow_reads = az->argvs_starting(runs_argv("W1", 10)).size();
    advance(12);
    advance(12);
    EXPECT_EQ(az->argvs_starting(runs_argv("W1", 100)).size(), 3u);
    EXPECT_EQ(az->argvs_starting(runs_argv("W1", 10)).size(), shallow_reads);
    EXPECT_EQ(session.chain_health.peek().at("A"), deep);
    // The last sweep, at 22 s, read both.
    EXPECT_EQ(session.run_digests.peek(),
              zolm::testing::digested(session.runs_by_chain.peek(), sweep_time(22)));
    EXPECT_EQ(detail_rate_and_sample(*host), (std::pair<std::string, std::string>{"96.0%", ""}));
}

}  // namespace
}  // namespace zolm::features
