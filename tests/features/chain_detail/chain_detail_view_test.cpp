// The chain detail view on the test host with the fake az: a check and what it writes (view,
// session, history), failed reads that keep the previous figures, the profile without a Service
// Bus namespace, the auto-check loop on the virtual clock, a step's runs and their actions, and
// renames from one window and from two.

#include "features/chain_detail/chain_detail_view.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "../../support/chain_reads.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/temp_dir.hpp"
#include "../../support/test_session.hpp"
#include "base/clock.hpp"
#include "features/chain_detail/chain_detail_state.hpp"
#include "records/chain_health.hpp"
#include "records/chain_names.hpp"
#include "records/record_codec.hpp"
#include "session/chain_runs.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using records::AzConfig;
using records::ChainDetail;
using ui::testing::DomNode;
using ui::testing::TestHost;
using zolm::testing::fails;
using zolm::testing::FakeAz;
using zolm::testing::queue_argv;
using zolm::testing::queue_ok;
using zolm::testing::runs_argv;
using zolm::testing::runs_ok;
using Json = nlohmann::json;
using Argv = std::vector<std::string>;
using namespace std::chrono_literals;

AzConfig profile(std::string sb_namespace = zolm::testing::kSweepNamespace) {
    return zolm::testing::sweep_profile(std::move(sb_namespace));
}

std::vector<std::string> statuses(std::size_t ok, std::size_t failed_oldest = 0) {
    std::vector<std::string> out(ok, "Succeeded");
    out.insert(out.end(), failed_oldest, "Failed");
    return out;
}

// Chain "orders": the root A and B behind queue q1; queues q1 and q2.
ChainDetail orders() {
    return {"orders", {{"A", "", "http:manual"}, {"B", "queue:q1", "queue:q1"}}, {"q1", "q2"}, {}};
}

// A: 19 good runs and a failed oldest; B: five failures; q1 (3, 2), q2 (0, 1).
std::vector<Json> good_reads() {
    return {runs_ok("A", statuses(19, 1)),
            runs_ok("B", {"Failed", "Failed", "Failed", "Failed", "Failed"}), queue_ok("q1", 3, 2),
            queue_ok("q2", 0, 1)};
}

// ---- the screen around the view --------------------------------------------------------------

struct Seen {
    // The history's points of the chain each time its last-checked time moved.
    std::vector<std::size_t> history_at_check;
};

struct HarnessProps {
    AzConfig config;
    std::string profile_dir;
    session::ProfileSession* out = nullptr;
    Seen* seen = nullptr;

    bool operator==(const HarnessProps&) const = default;
};

// The detail pane as the main screen fills it: the view of the selected chain, keyed by its label.
ui::Node Harness(const HarnessProps& props) {
    auto s = zolm::testing::use_test_session(props.config, props.profile_dir);
    if (ui::detail::first_render()) *props.out = s;
    ui::use_effect([s, seen = props.seen, dir = props.profile_dir] {
        if (s.last_checked.get().empty()) return;
        const auto snapshot = records::read_json<records::HistorySnapshot>(
            zolm::testing::read_file(std::filesystem::path(dir) / "history.json"));
        std::size_t points = 0;
        if (snapshot)
            for (const auto& [label, list] : snapshot.value().chains)
                points += list.size();
        seen->history_at_check.push_back(points);
    });
    const auto& selected = s.selected_chain.get();
    for (const auto& chain : s.chains.get()) {
        if (chain.label != selected) continue;
        return ui::el("div").cls("detail-pane")(
            ui::component(ChainDetailView, ChainDetailViewProps{s, chain}, "ChainDetailView")
                .key(chain.label));
    }
    return ui::el("div").cls("detail-pane")();
}

class ChainDetailTest : public ::testing::Test {
  protected:
    void open(std::vector<Json> reads, AzConfig config = profile(),
              std::vector<ChainDetail> chains = {orders()}) {
        az.emplace(zolm::testing::strict_scenario(std::move(reads)));
        const std::string dir = folder.path().string();
        host.emplace([this, config, dir] {
            return ui::component(Harness, HarnessProps{config, dir, &s, &seen}, "Harness");
        });
        s.chains.set(std::move(chains));
        s.selected_chain.set(s.chains.peek().front().label);
        host->run_ready();
    }

    DomNode* button(std::string_view text) { return host->dom().by_text("button", text); }
    DomNode* first(std::string_view cls) {
        const auto all = host->dom().by_class(cls);
        return all.empty() ? nullptr : all.front();
    }
    std::string text_of(std::string_view cls) {
        const auto* node = first(cls);
        return node ? node->text_content() : "<none>";
    }
    std::vector<std::string> texts_of(std::string_view cls) {
        std::vector<std::string> out;
        for (const auto* node : host->dom().by_class(cls))
            out.push_back(node->text_content());
        return out;
    }
    std::vector<std::string> header_figures() {
        std::vector<std::string> out;
        for (const auto* kpi : host->dom().by_class("header-kpi")) {
            const auto* value = kpi->children.at(1);
            out.push_back(fmt::format("{}={} [{}]", kpi->children.at(0)->text_content(),
                                      value->text_content(), value->attr("class").value_or("")));
        }
        return out;
    }
    DomNode* step_row(std::size_t index) { return host->dom().by_class("step-row").at(index); }

    void check() {
        ASSERT_NE(button("Check"), nullptr);
        host->click(button("Check"));
        host->settle();
    }

    // Moves the virtual clock a second at a time, letting each check finish in between.
    void advance_secs(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            host->advance(1s);
            host->settle();
        }
    }

    std::size_t checks_made() { return az->argvs_starting(runs_argv("A")).size(); }

    records::HistorySnapshot history() const {
        auto snapshot = records::read_json<records::HistorySnapshot>(
            zolm::testing::read_file(folder.path() / "history.json"));
        return snapshot ? snapshot.value() : records::HistorySnapshot{};
    }

    zolm::testing::TempDir folder;
    std::optional<FakeAz> az;
    session::ProfileSession s;
    Seen seen;
    std::optional<TestHost> host;
};

TEST_F(ChainDetailTest, CheckReadsOneAfterAnotherAndWritesViewSessionAndHistory) {
    auto reads = good_reads();
    reads[0]["wait_for_state"] = {{"checking", "seen"}};  // the first read waits to be seen
    open(reads);
    EXPECT_EQ(header_figures(), std::vector<std::string>{});  // nothing known yet
    host->click(button("Check"));
    // Held back until the check ends.
    ASSERT_NE(button("Checking…"), nullptr);
    EXPECT_TRUE(button("Checking…")->attr("disabled").has_value());
    az->set_state({{"checking", "seen"}});
    host->settle();

    EXPECT_EQ(az->argvs(), (std::vector<Argv>{runs_argv("A"), runs_argv("B"), queue_argv("q1"),
                                              queue_argv("q2")}));
    ASSERT_NE(button("Check"), nullptr);
    EXPECT_EQ(header_figures(), (std::vector<std::string>{"Succ=76.0% [header-kpi-val kpi-bad]",
                                                          "DL=3 [header-kpi-val kpi-bad]",
                                                          "Streak=5 [header-kpi-val kpi-bad]"}));
    EXPECT_EQ(texts_of("kpi-value"), (std::vector<std::string>{"10.0s", "0"}));
    EXPECT_EQ(texts_of("detail-tab"),
              (std::vector<std::string>{"Workflows · 2", "Queues · 23 DL"}));
    // The last cell: the newest run's start on the machine's clock.
    EXPECT_EQ(step_row(0)->text_content(),
              "✅▶ A🔗trigger95%19/2010.0s0" +
                  clock_time_label("2024-05-01T10:00:00Z", system_local_clock()));
    EXPECT_EQ(step_row(1)->children.at(2)->attr("class"), "col col-link link-queue");

    const auto& health = s.chain_health.peek().at("orders");
    EXPECT_EQ(health, (records::ChainHealth{76.0, 3, 0, 5}));
    EXPECT_EQ(s.runs_by_chain.peek().at("orders").size(), 2u);
    EXPECT_EQ(s.queue_counts_by_chain.peek().at("orders"),
              (session::QueueCounts{{"q1", {3, 2}}, {"q2", {0, 1}}}));
    ASSERT_TRUE(s.last_checked.peek().contains("orders"));
    // The point was in the file when the last-checked time moved.
    EXPECT_EQ(seen.history_at_check, (std::vector<std::size_t>{1}));
    const auto points = history().chains.at("orders");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].ts, s.last_checked.peek().at("orders"));
    EXPECT_EQ(points[0].dead_letters, 3);
}

TEST_F(ChainDetailTest, FailedReadsKeepThePreviousFiguresAndShowTheirFailure) {
    open(good_reads());
    const auto first_from = services::KpiClock::now();
    check();
    const auto first_to = services::KpiClock::now();
    const auto checked = s.last_checked.peek();
    const auto health = s.chain_health.peek();

    // A improves; B and q2 cannot be read.
    az->set_scenario(zolm::testing::strict_scenario(
        {runs_ok("A", statuses(20)), fails(runs_argv("B"), "ERROR: boom"), queue_ok("q1", 0, 0),
         fails(queue_argv("q2"), "ERROR: The client IP has been prevented")}));
    const auto second_from = services::KpiClock::now();
    check();
    const auto second_to = services::KpiClock::now();

    EXPECT_EQ(s.last_checked.peek(), checked);
    EXPECT_EQ(s.chain_health.peek(), health);
    EXPECT_EQ(history().chains.at("orders").size(), 1u);
    EXPECT_EQ(seen.history_at_check, (std::vector<std::size_t>{1}));

    // A's new figures, B's old ones beside its failure, q2's old counts.
    EXPECT_EQ(step_row(0)->children.at(3)->text_content(), "100%");
    EXPECT_EQ(step_row(1)->children.at(4)->text_content(), "0/5");
    const auto* failure = first("step-read-error");
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->attr("title"), "ERROR: boom");
    EXPECT_EQ(s.runs_by_chain.peek().at("orders").at("A").size(), 20u);
    EXPECT_EQ(s.runs_by_chain.peek().at("orders").at("B").size(), 5u);
    // A as the second check read it, B as the first did.
    const auto& held = s.run_digests.peek().at("orders");
    EXPECT_EQ(held, zolm::testing::digested_as_read(
                        s.runs_by_chain.peek().at("orders"),
                        {{"A", zolm::testing::read_between(held, "A", second_from, second_to)},
                         {"B", zolm::testing::read_between(held, "B", first_from, first_to)}}));
    EXPECT_EQ(s.queue_counts_by_chain.peek().at("orders"),
              (session::QueueCounts{{"q1", {0, 0}}, {"q2", {0, 1}}}));
    // The tab warns, the Queues tab says why.
    EXPECT_EQ(texts_of("detail-tab")[1], "Queues · 21 DL⚠");
    host->click(host->dom().by_class("detail-tab")[1]);
    EXPECT_EQ(first("queue-ip-warn")->attr("title"), "ERROR: The client IP has been prevented");
    EXPECT_EQ(first("step-row"), nullptr);

    // The next good check clears the failures and writes health again.
    az->set_scenario(zolm::testing::strict_scenario(good_reads()));
    check();
    EXPECT_EQ(first("queue-ip-warn"), nullptr);
    EXPECT_EQ(history().chains.at("orders").size(), 2u);
}

TEST_F(ChainDetailTest, RunsShowWhileTheQueuesAreStillRead) {
    auto reads = good_reads();
    reads[2]["wait_for_state"] = {{"runs", "seen"}};  // q1 answers once the runs were looked at
    open(reads);
    host->click(button("Check"));
    // Wait until the runs are in, with q1's read still out.
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (host->dom().by_class("kpi-banner").empty() && std::chrono::steady_clock::now() < until) {
        host->run_ready();
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(step_row(0)->children.at(3)->text_content(), "95%");
    EXPECT_EQ(s.runs_by_chain.peek().at("orders").size(), 2u);
    EXPECT_TRUE(s.queue_counts_by_chain.peek().empty());
    EXPECT_EQ(texts_of("detail-tab"), (std::vector<std::string>{"Workflows · 2", "Queues · 2"}));
    ASSERT_NE(button("Checking…"), nullptr);

    az->set_state({{"runs", "seen"}});
    host->settle();
    EXPECT_EQ(texts_of("detail-tab"),
              (std::vector<std::string>{"Workflows · 2", "Queues · 23 DL"}));
    EXPECT_EQ(s.chain_health.peek().at("orders"), (records::ChainHealth{76.0, 3, 0, 5}));
}

TEST_F(ChainDetailTest, AWorkflowWithoutRunsHasNoEntryAndLaterRunsReachTheView) {
    auto cells = [&](std::size_t row) {
        std::vector<std::string> out;
        for (std::size_t i = 3; i < 7; ++i)
            out.push_back(step_row(row)->children.at(i)->attr("class").value_or("") + " " +
                          step_row(row)->children.at(i)->text_content());
        return out;
    };
    const std::vector<std::string> grey{"col col-rate kpi-na —", "col col-runs kpi-na —",
                                        "col col-dur kpi-na —", "col col-streak kpi-na —"};

    // A has no runs, B has: A's row is grey, the banner is B's.
    open({runs_ok("A", {}), runs_ok("B", statuses(1)), queue_ok("q1", 0, 0), queue_ok("q2", 0, 0)});
    check();
    EXPECT_EQ(cells(0), grey);
    EXPECT_FALSE(s.runs_by_chain.peek().at("orders").contains("A"));
    EXPECT_EQ(host->dom().by_class("kpi-banner").size(), 1u);

    // Neither has runs: no entry, no banner, four grey cells on both rows.
    az->set_scenario(zolm::testing::strict_scenario(
        {runs_ok("A", {}), runs_ok("B", {}), queue_ok("q1", 0, 0), queue_ok("q2", 0, 0)}));
    check();
    EXPECT_TRUE(s.runs_by_chain.peek().at("orders").empty());
    EXPECT_TRUE(host->dom().by_class("kpi-banner").empty());
    EXPECT_EQ(cells(0), grey);
    EXPECT_EQ(cells(1), grey);

    // Runs a later "⚡ Check all" writes for the chain reach the open view.
    session::write_chain_reads(
        s, "orders", {{"A", {{"r1", "Succeeded", "2024-05-01T10:00:00Z", "2024-05-01T10:00:10Z"}}}},
        {}, false);
    host->run_ready();
    EXPECT_EQ(step_row(0)->children.at(3)->text_content(), "100%");
    EXPECT_EQ(host->dom().by_class("kpi-banner").size(), 1u);
}

TEST_F(ChainDetailTest, NoFailureStopsTheCheckAndEachShowsOnItsRow) {
    // Throttled, then a gateway fault, then an expired session, then a missing role: every read is
    // still made, the first class says what to do, and no health is written.
    open({fails(runs_argv("A"), "ERROR: (429) Too Many Requests"),
          fails(runs_argv("B"), "ERROR: (BadGateway) 502 Bad Gateway"),
          fails(queue_argv("q1"), "ERROR: AADSTS700082: The refresh token has expired"),
          fails(queue_argv("q2"),
                "ERROR: (AuthorizationFailed) The client does not have authorization to perform "
                "action over scope")});
    check();
    EXPECT_EQ(az->argvs(), (std::vector<Argv>{runs_argv("A"), runs_argv("B"), queue_argv("q1"),
                                              queue_argv("q2")}));
    EXPECT_TRUE(text_of("detail-check-error").starts_with("Some reads failed (throttled)"));
    std::vector<std::string> row_failures;
    for (const auto* node : host->dom().by_class("step-read-error"))
        row_failures.push_back(node->attr("title").value_or(""));
    EXPECT_EQ(row_failures, (std::vector<std::string>{"ERROR: (429) Too Many Requests",
                                                      "ERROR: (BadGateway) 502 Bad Gateway"}));
    EXPECT_EQ(texts_of("detail-tab")[1], "Queues · 2⚠");
    EXPECT_TRUE(s.chain_health.peek().empty());
    EXPECT_TRUE(s.last_checked.peek().empty());
    EXPECT_TRUE(history().chains.empty());
}

TEST_F(ChainDetailTest, QueuesWithoutAnyNamespaceAreNoFailureWhileLookingIsOne) {
    // Still looking: the queues fail, nothing is written as health.
    open({runs_ok("A", statuses(2)), runs_ok("B", statuses(1))}, profile(""));
    check();
    EXPECT_EQ(az->argvs().size(), 2u);
    EXPECT_TRUE(s.chain_health.peek().empty());
    host->click(host->dom().by_class("detail-tab")[1]);
    EXPECT_EQ(text_of("queue-ip-warn"),
              "⚠ Could not read queue counts for 2 queue(s). Hover for details.");

    // The look-up answered that there is none: health from the runs alone.
    s.no_namespace_found.set(true);
    check();
    EXPECT_EQ(az->argvs().size(), 4u);
    EXPECT_EQ(s.chain_health.peek().at("orders"), (records::ChainHealth{100.0, 0, 0, 0}));
    EXPECT_TRUE(text_of("queue-hint").starts_with("ℹ No Service Bus namespace was found"));
}

TEST_F(ChainDetailTest, AutoCheckRunsOneLoopOnTheChosenInterval) {
    open(good_reads());
    host->click(button("Auto: OFF"));
    ASSERT_NE(button("Auto: ON"), nullptr);
    // The controls speak for themselves: no titles on the sample, the auto switch or its interval.
    for (const auto* control : host->dom().by_class("detail-controls").at(0)->children) {
        if (!control->has_class("btn-trigger-toggle")) {
            EXPECT_FALSE(control->attr("title").has_value()) << control->text_content();
        }
    }
    advance_secs(10);
    // 15 seconds from now replaces the 30-second loop.
    auto selects = host->dom().find_all([](const DomNode& n) { return n.tag == "select"; });
    ASSERT_EQ(selects.size(), 2u);
    host->change(selects[1], "15");
    advance_secs(14);
    EXPECT_EQ(checks_made(), 0u);
    advance_secs(1);  // 25 s
    EXPECT_EQ(checks_made(), 1u);
    advance_secs(6);  // 31 s: the first loop would have checked at 30
    EXPECT_EQ(checks_made(), 1u);
    advance_secs(9);  // 40 s
    EXPECT_EQ(checks_made(), 2u);

    // Off during the sleep: no further check.
    host->click(button("Auto: ON"));
    advance_secs(60);
    EXPECT_EQ(checks_made(), 2u);
    EXPECT_EQ(host->dom().find_all([](const DomNode& n) { return n.tag == "select"; }).size(), 1u);
}

TEST_F(ChainDetailTest, ARemovedViewWritesNothing) {
    auto slow = good_reads();
    slow[0]["delay_ms"] = 300;
    open(slow);
    host->click(button("Check"));
    s.selected_chain.set(std::nullopt);
    host->run_ready();
    host->settle();
    EXPECT_TRUE(s.runs_by_chain.peek().empty());
    EXPECT_TRUE(s.chain_health.peek().empty());
    EXPECT_TRUE(s.last_checked.peek().empty());
    EXPECT_TRUE(history().chains.empty());
}

TEST_F(ChainDetailTest, ShowsWhatTheSessionHoldsOfItsChainAsItChanges) {
    az.emplace(zolm::testing::strict_scenario({}));
    host.emplace([this] {
        return ui::component(Harness, HarnessProps{profile(), folder.path().string(), &s, &seen},
                             "Harness");
    });
    s.chains.set({orders()});
    s.runs_by_chain.set(
        {{"orders", {{"A", {{"r9", "Failed", "2024-05-01T10:00:00Z", std::nullopt}}}}}});
    s.queue_counts_by_chain.set({{"orders", {{"q1", {1, 4}}}}});
    s.selected_chain.set("orders");
    host->run_ready();
    EXPECT_EQ(step_row(0)->children.at(0)->text_content(), "❌");
    EXPECT_EQ(texts_of("detail-tab")[1], "Queues · 24 DL");
    EXPECT_TRUE(az->argvs().empty());

    // Another reader's write (the Home sweep, "⚡ Check all") reaches the open view: the chain
    // list and the view never show two sets of figures for one chain.
    s.runs_by_chain.set(
        {{"orders", {{"A", {{"r1", "Succeeded", "2024-05-01T10:00:00Z", std::nullopt}}}}}});
    s.queue_counts_by_chain.set({{"orders", {{"q1", {1, 0}}}}});
    host->run_ready();
    EXPECT_EQ(step_row(0)->children.at(0)->text_content(), "✅");
    EXPECT_EQ(texts_of("detail-tab")[1], "Queues · 2");
}

// A running run is judged stuck by the read that saw it, as Home and the chain's health judge it:
// the figure changes with a read of its workflow, never with the time that has passed since.
TEST_F(ChainDetailTest, StuckRunsAreJudgedByTheReadThatSawThem) {
    open({});
    const auto now = std::chrono::floor<std::chrono::seconds>(services::KpiClock::now());
    auto at = [](std::chrono::sys_seconds t) { return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", t); };
    // A's runs were read an hour ago, when "old" had run ten minutes and "young" half a minute;
    // its finished runs took a minute, the 95th percentile.
    const auto read_at = now - 1h;
    const std::vector<azure::WorkflowRun> a_runs{
        {"young", "Running", at(read_at - 30s), std::nullopt},
        {"old", "Running", at(read_at - 10min), std::nullopt},
        {"ok1", "Succeeded", at(read_at - 1h), at(read_at - 59min)},
        {"ok2", "Succeeded", at(read_at - 2h), at(read_at - 119min)}};
    auto stuck_shown = [&] { return texts_of("kpi-value").at(1); };
    // Home's figure for the chain: what the digests counted when the runs were read.
    auto stuck_digested = [&] {
        std::size_t stuck = 0;
        for (const auto& [workflow, digest] : s.run_digests.peek().at("orders"))
            stuck += digest.stuck;
        return stuck;
    };
    session::write_chain_reads(s, "orders", {{"A", a_runs}}, {{"A", read_at}}, false);
    host->run_ready();
    EXPECT_EQ(stuck_shown(), "1");
    EXPECT_EQ(stuck_digested(), 1u);

    // A read of B now leaves A's runs as their own read judged them.
    session::write_chain_reads(s, "orders",
                               {{"B", {{"done", "Succeeded", at(now - 1min), at(now - 50s)}}}},
                               {{"B", now}}, false);
    host->run_ready();
    EXPECT_EQ(step_row(1)->children.at(4)->text_content(), "1/1");
    EXPECT_EQ(stuck_shown(), "1");
    EXPECT_EQ(stuck_digested(), 1u);

    // The next read of A, with the same runs, finds "young" an hour older.
    session::write_chain_reads(s, "orders", {{"A", a_runs}}, {{"A", now}}, false);
    host->run_ready();
    EXPECT_EQ(stuck_shown(), "2");
    EXPECT_EQ(stuck_digested(), 2u);
}

TEST_F(ChainDetailTest, StepExpandsToItsRunsAndLoadsEachRunsActionsOnce) {
    auto reads = good_reads();
    reads.push_back(
        {{"argv", zolm::testing::run_actions_argv("A", "run-0")},
         {"stdout_json",
          {{"value",
            {{{"name", "Parse"}, {"properties", {{"status", "Succeeded"}}}},
             {{"name", "Send"},
              {"properties", {{"status", "Failed"}, {"error", {{"message", "queue full"}}}}}}}}}}});
    reads.push_back({{"argv", zolm::testing::run_actions_argv("A", "run-19")},
                     {"fail_first", 1},
                     {"fail_stderr", "ERROR: gone"},
                     {"stdout_json",
                      {{"value", Json::array({{{"name", "Parse"},
                                               {"properties", {{"status", "Skipped"}}}}})}}}});
    open(reads);
    check();
    // The name (cut short when long) keeps its whole text in its title, caret left out.
    EXPECT_EQ(text_of("step-name"), "▶ A");
    EXPECT_EQ(first("step-name")->attr("title"), "A");

    host->click(step_row(0));
    EXPECT_EQ(step_row(0)->attr("class"), "step-row step-row-expanded");
    EXPECT_EQ(text_of("step-name"), "▼ A");
    host->settle();
    EXPECT_EQ(text_of("run-log-id"), "run-0");
    EXPECT_EQ(text_of("run-log-badge"), "1 failed action(s)");
    EXPECT_EQ(texts_of("action-row"), (std::vector<std::string>{"✅Parse", "❌Sendqueue full"}));
    EXPECT_EQ(host->dom().by_class("acol-name").back()->attr("title"), "Send");
    EXPECT_EQ(texts_of("runs-chip"), (std::vector<std::string>{"All · 20", "Failed · 1"}));

    // Only the failed run; its actions fail to load once, then load on the next click.
    host->click(button("Failed · 1"));
    ASSERT_EQ(host->dom().by_class("run-row").size(), 1u);
    EXPECT_EQ(first("run-row")->attr("class"), "run-row run-row-bad");
    host->click(first("run-row"));
    host->settle();
    EXPECT_EQ(first("run-row")->attr("class"), "run-row run-row-current");
    EXPECT_EQ(text_of("actions-table"), "<none>");
    EXPECT_EQ(texts_of("actions-loading").back(), "No actions found for this run");
    host->click(first("run-row"));
    host->settle();
    EXPECT_EQ(texts_of("action-row"), (std::vector<std::string>{"⊘Parse"}));

    // Back to r0: from the cache, at once.
    host->click(button("All · 20"));
    host->click(host->dom().by_class("run-row").front());
    EXPECT_EQ(texts_of("action-row"), (std::vector<std::string>{"✅Parse", "❌Sendqueue full"}));
    host->settle();
    EXPECT_EQ(az->argvs_starting(zolm::testing::run_actions_argv("A", "run-0")).size(), 1u);
    EXPECT_EQ(az->argvs_starting(zolm::testing::run_actions_argv("A", "run-19")).size(), 2u);

    // Clicking the row again collapses it.
    host->click(step_row(0));
    EXPECT_EQ(first("actions-panel"), nullptr);
}

TEST_F(ChainDetailTest, RenameCommitsWithSaveOrEnterAndCancelKeepsTheName) {
    open({});
    host->click(button("Rename"));
    DomNode* input = first("rename-input");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->value, "orders");
    host->input(input, "  Orders  ");
    host->click(button("Save"));
    EXPECT_EQ(host->dom().find([](const DomNode& n) { return n.tag == "h2"; })->text_content(),
              "Orders");
    EXPECT_EQ(text_of("detail-original"), "orders");
    EXPECT_EQ(records::load_chain_names(folder.path().string()),
              (std::map<std::string, std::string>{{"orders", "Orders"}}));

    host->click(button("Rename"));
    EXPECT_EQ(first("rename-input")->value, "Orders");
    host->input(first("rename-input"), "Never");
    host->click(button("Cancel"));
    EXPECT_EQ(host->dom().find([](const DomNode& n) { return n.tag == "h2"; })->text_content(),
              "Orders");
    host->click(button("Rename"));
    EXPECT_EQ(first("rename-input")->value, "Orders");
    host->input(first("rename-input"), "Order flow");
    host->keydown(first("rename-input"), "Enter");
    EXPECT_EQ(s.chain_names.peek().at("orders"), "Order flow");
}

TEST_F(ChainDetailTest, TwoWindowsRenamingDifferentChainsKeepBothNames) {
    const std::vector<ChainDetail> chains{orders(), {"billing", {{"C", "", ""}}, {}, {}}};
    open({}, profile(), chains);
    session::ProfileSession other;
    Seen other_seen;
    TestHost second([&] {
        return ui::component(Harness,
                             HarnessProps{profile(), folder.path().string(), &other, &other_seen},
                             "Harness");
    });
    other.chains.set(chains);
    other.selected_chain.set("billing");
    second.run_ready();

    host->click(button("Rename"));
    host->input(first("rename-input"), "Orders");
    second.click(second.dom().by_text("button", "Rename"));
    second.input(second.dom().by_class("rename-input").front(), "Billing");
    host->click(button("Save"));
    second.click(second.dom().by_text("button", "Save"));

    EXPECT_EQ(records::load_chain_names(folder.path().string()),
              (std::map<std::string, std::string>{{"billing", "Billing"}, {"orders", "Orders"}}));
}

TEST_F(ChainDetailTest, TriggerSectionChoosesAStepAndCloses) {
    open({});
    host->click(button("▶ Trigger"));
    ASSERT_NE(first("trigger-section"), nullptr);
    auto* select = first("trigger-step-select")->children.at(1);
    EXPECT_EQ(select->text_content(), "AB");
    host->change(select, "1");
    EXPECT_EQ(first("trigger-step-select")->children.at(1)->value, "1");
    host->click(first("trigger-close-btn"));
    EXPECT_EQ(first("trigger-section"), nullptr);
    host->click(button("▶ Trigger"));
    EXPECT_EQ(first("trigger-step-select")->children.at(1)->value, "1");
    // The panel's reads of the step's address end while the fake az is first on PATH.
    host->settle();
}

}  // namespace
}  // namespace zolm::features
