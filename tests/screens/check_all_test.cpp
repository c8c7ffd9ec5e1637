// "⚡ Check all" driven from a small screen that holds the main screen's signals, with the fake az
// answering the run and queue reads: the walk over the chains, the early stops, the activity
// entries, and what a chain keeps when its check was not complete.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <fmt/format.h>

#include "../support/chain_reads.hpp"
#include "../support/fake_az.hpp"
#include "../support/test_session.hpp"
#include "features/chain_detail/chain_detail_view.hpp"
#include "features/home/home_panel.hpp"
#include "records/activity_log.hpp"
#include "records/chain_health.hpp"
#include "records/record_codec.hpp"
#include "screens/check_all.hpp"
#include "ui/hooks.hpp"
#include "ui/job_pool.hpp"
#include "ui/node.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::screens {
namespace {

using namespace session;
using records::ActivityLevel;
using records::AzConfig;
using records::ChainDetail;
using records::ChainHealth;
using ui::testing::DomNode;
using ui::testing::TestHost;
using zolm::testing::FakeAz;
using Json = nlohmann::json;
using Argv = std::vector<std::string>;
using namespace std::chrono_literals;

using zolm::testing::fails;
using zolm::testing::queue_argv;
using zolm::testing::queue_ok;
using zolm::testing::runs_argv;
using zolm::testing::runs_ok;

constexpr const char* kNs = zolm::testing::kSweepNamespace;

// Passing an empty string gives a profile without a namespace, which the namespace test needs to
// reach the lookup's result.
AzConfig profile(std::string sb_namespace = zolm::testing::kSweepNamespace) {
    return zolm::testing::sweep_profile(std::move(sb_namespace));
}

// ---- the screen --------------------------------------------------------------------------------

struct HarnessProps {
    AzConfig config;
    std::string profile_dir;
    session::ProfileSession* context;      // filled on the first render, for the test to use
    std::vector<CheckProgress>* progress;  // every value check_progress took
    // The two pointers are compared by address, so what the test collects through them does not
    // make the props differ.
    bool operator==(const HarnessProps&) const = default;
};

// The check-all button as the main screen's top bar shows it.
ui::Node CheckAllHarness(const HarnessProps& props) {
    // The session is obtained in the render, and the test works on a copy of it. That copy reaches
    // the same signals: chains set by the test show up in the button here.
    session::ProfileSession context =
        zolm::testing::use_test_session(props.config, props.profile_dir);
    if (ui::detail::first_render()) *props.context = context;
    // The effect reads the signal and so runs again when it changes. Its run after the first
    // render records the starting value, which is why the expected sequence begins with {0, 0}.
    ui::use_effect([progress = context.check_progress, seen = props.progress] {
        seen->push_back(progress.get());
    });

    const bool running = context.check_running.get();
    const auto [done, total] = context.check_progress.get();
    // With no chains the button is disabled as well, so a test has to set the chains and let the
    // screen render before it clicks.
    const bool disabled = running || context.chains.get().empty();
    // The click handler keeps its own copy of the session, because the local one is gone once this
    // render returns.
    return ui::el("div")(
        ui::el("button")
            .cls("btn btn-small")
            .attr("title",
                  "Run health checks on all chains (success rate, dead letters, stuck runs)")
            .attr_if(disabled, "disabled")
            .on_click([context](const ui::Event&) { start_check_all(context); })(
                ui::text(running ? fmt::format("Checking {}/{}…", done, total) : "⚡ Check all")));
}

// ---- the fake az
// ---------------------------------------------------------------------------------

std::vector<azure::WorkflowRun> parsed(const std::vector<std::string>& statuses) {
    // Builds the runs a chain is expected to hold, with ids numbered by position and fixed times.
    // Comparing them with runs the check has read works as long as runs_ok answers with the same
    // ids and times.
    std::vector<azure::WorkflowRun> out;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        out.push_back({fmt::format("run-{}", i), statuses[i], "2024-05-01T10:00:00Z",
                       "2024-05-01T10:00:10Z"});
    }
    return out;
}

// `n` statuses, newest first, the oldest `failed` of them "Failed".
std::vector<std::string> statuses_with_failed_oldest(std::size_t n, std::size_t failed) {
    // Needs failed to be at most n, since the unsigned subtraction would wrap round. For 10 and 1
    // the list is nine "Succeeded" followed by one "Failed". With the failures at the old end, the
    // newest run is good and the failure streak stays 0.
    std::vector<std::string> out(n - failed, "Succeeded");
    out.insert(out.end(), failed, "Failed");
    return out;
}

// Three chains: A (two workflows, one queue), B (three workflows, two queues), C (one of each).
ChainList three_chains() {
    // The queues to read come from the chain's queue list, not from the step triggers: qc is named
    // by no step and is still read. Together the chains need ten reads, six for workflows and four
    // for queues.
    return {
        {"A", {{"A1", "", ""}, {"A2", "queue:qa", ""}}, {"qa"}, {}},
        {"B",
         {{"B1", "", ""}, {"B2", "queue:qb1", ""}, {"B3", "queue:qb2", ""}},
         {"qb1", "qb2"},
         {}},
        {"C", {{"C1", "", ""}}, {"qc"}, {}},
    };
}

// Every read of the three chains answers.
std::vector<Json> all_good(int delay_ms = 0, int top = 20) {
    // Tests pick rules by index, 0, 3 and 8 being the first read of A, B and C, so rows may not be
    // moved without changing them. The delay applies to those three. The top value has to match
    // the session's run depth, or the rules answer a different command.
    return {runs_ok("A1", {"Succeeded", "Succeeded", "Failed"}, delay_ms, top),
            runs_ok("A2", {"Succeeded"}, 0, top),
            queue_ok("qa", 3, 1),
            runs_ok("B1", {"Failed", "Failed", "Succeeded"}, delay_ms, top),
            runs_ok("B2", {"Succeeded"}, 0, top),
            runs_ok("B3", {"Succeeded", "Succeeded"}, 0, top),
            queue_ok("qb1", 0, 0),
            queue_ok("qb2", 2, 4),
            runs_ok("C1", {"Succeeded"}, delay_ms, top),
            queue_ok("qc", 0, 0)};
}

// ---- the fixture
// ---------------------------------------------------------------------------------

using Entry = std::tuple<ActivityLevel, std::string, std::string, std::string>;

// Differs from the health the good reads produce for A, B and C, so a comparison tells kept
// figures from new ones.
const ChainHealth kOldHealth{50.0, 7, 1, 2};
// In seconds since the epoch, and well in the past, so that a fresh check time compares as
// greater.
constexpr std::uint64_t kOldChecked = 1'700'000'000;

// Drives one screen against the fake az. A test calls start(), may put older figures in place,
// clicks, lets the host settle, and then looks at the signals, the activity entries, the history
// file and the commands that az received.
class CheckAll : public ::testing::Test {
  protected:
    // The activity list does not belong to the fixture, so entries of an earlier test would
    // otherwise be counted in this one.
    void SetUp() override { records::clear_activity(); }

    // Sets up the fake az, then the screen, then the chains. Tests that loop over cases call it
    // once per case; it then replaces the fake and the host of the case before.
    void start(std::vector<Json> reads, AzConfig config = profile(),
               ChainList chains = three_chains()) {
        az.emplace(zolm::testing::strict_scenario(std::move(reads)));
        const std::string dir = folder.path().string();
        // The render function is kept by the host, so it holds copies of the profile and the
        // folder, and pointers to fixture members, which are destroyed after the host.
        host.emplace([this, config, dir] {
            return ui::component(CheckAllHarness, HarnessProps{config, dir, &context, &progress});
        });
        // The context is filled by the first render, so the chains can be set only after the host
        // has been made. Running the ready work then enables the button.
        context.chains.set(std::move(chains));
        host->run_ready();
    }

    // Figures an earlier check left for every chain.
    void preset_old_figures() {
        // Needs start() first, because it walks the chains in the session. The values, a single
        // cancelled run per workflow and counts of 99, occur in none of the fake answers, so
        // whatever still shows them was not overwritten.
        ChainHealthMap health;
        LastCheckedMap checked;
        RunsByChain runs;
        QueueCountsByChain counts;
        for (const auto& chain : context.chains.peek()) {
            health[chain.label] = kOldHealth;
            checked[chain.label] = kOldChecked;
            for (const auto& step : chain.steps)
                runs[chain.label][step.workflow] = parsed({"Cancelled"});
            for (const auto& queue : chain.queues)
                counts[chain.label][queue] = {99, 99};
        }
        context.chain_health.set(health);
        context.last_checked.set(checked);
        // The digests are made from the runs as if read at kOldChecked. This has to come before
        // the runs are moved into their own signal below.
        context.run_digests.set(zolm::testing::digested(
            runs, services::KpiClock::time_point(std::chrono::seconds(kOldChecked))));
        context.runs_by_chain.set(std::move(runs));
        context.queue_counts_by_chain.set(counts);
        host->run_ready();
    }

    // Looks the node up afresh on each call, since a render may replace it. The plain harness has
    // one button, so the tag is enough to find it.
    DomNode* button() {
        return host->dom().find([](const DomNode& n) { return n.tag == "button"; });
    }
    std::string button_text() { return button()->text_content(); }

    void click() { host->click(button()); }

    // Runs what the finished jobs resume until the button shows `text`.
    bool wait_for_text(const std::string& text) {
        // The jobs finish in real time on other threads, so this polls with a limit instead of
        // stepping a fixed number of times. A label that comes and goes within one run_ready()
        // would be missed; tests that wait for a label hold back the next read.
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            host->run_ready();
            if (button_text() == text) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // Leaves out the time of an entry, so that expected lists can be written down exactly, and
    // skips entries of other actions.
    static std::vector<Entry> entries() {
        std::vector<Entry> out;
        for (const auto& e : records::activity_snapshot()) {
            if (e.action.starts_with("Check all"))
                out.emplace_back(e.level, e.action, e.target, e.detail);
        }
        return out;
    }

    // Reads the file rather than a signal, so it shows what has really been written. Text that
    // does not read gives an empty snapshot, which then fails the caller's comparison of labels.
    records::HistorySnapshot history() const {
        auto snapshot = records::read_json<records::HistorySnapshot>(
            zolm::testing::read_file(folder.path() / "history.json"));
        return snapshot ? snapshot.value() : records::HistorySnapshot{};
    }

    // Which chains got a history point.
    std::vector<std::string> history_labels() const {
        std::vector<std::string> labels;
        for (const auto& [label, points] : history().chains)
            labels.push_back(label);
        return labels;
    }

    // Members are destroyed in reverse order: the host goes before the session, the fake az and
    // the folders that its work uses. Keep the folders first when adding members.
    zolm::testing::TempDataRoots roots;
    zolm::testing::TempDir folder;
    // Optional because the scenario is known only in start(), and because a later case replaces
    // it.
    std::optional<FakeAz> az;
    session::ProfileSession context;
    std::vector<CheckProgress> progress;
    std::optional<TestHost> host;  // last: goes first
};

// Cut to whole seconds. Readings taken before the click and after the check therefore bound a
// check time inclusively, even when everything happens within one second.
std::uint64_t unix_now() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                          std::chrono::system_clock::now().time_since_epoch())
                                          .count());
}

// The default depth is the one a session has when the test leaves run_depth alone.
Entry started(std::size_t n, std::uint32_t depth = 20) {
    return {ActivityLevel::Info, "Check all started",
            fmt::format("{} chain(s), depth {}", n, depth), ""};
}

// Closes the detail of an entry with errors, after the errors of the last chain.
constexpr const char* kKept = "\n\nThese chains keep the health figures of their previous check.";

// ---- tests
// -----------------------------------------------------------------------------------------

TEST_F(CheckAll, WalksEveryChainInOrderAndRecordsItsHealth) {
    // Each chain's first read answers once the test has seen the progress before it.
    auto reads = all_good();
    // Each hold is released by the test after it has seen the label before it. Without the holds a
    // chain could finish between two polls, and "Checking 1/3…" might never be observed.
    reads[0]["wait_for_state"] = {{"seen", 0}};  // A1
    reads[3]["wait_for_state"] = {{"seen", 1}};  // B1
    reads[8]["wait_for_state"] = {{"seen", 2}};  // C1
    start(reads);
    const auto before = unix_now();
    EXPECT_EQ(button_text(), "⚡ Check all");

    click();
    // No ready work has been run explicitly since the click, and A1 is still held: the running
    // state and the start entry come from the click itself, not from the first answer.
    EXPECT_EQ(button_text(), "Checking 0/3…");
    EXPECT_TRUE(button()->attr("disabled").has_value());
    EXPECT_EQ(entries(), std::vector<Entry>{started(3)});
    az->set_state({{"seen", 0}});
    EXPECT_TRUE(wait_for_text("Checking 1/3…"));
    az->set_state({{"seen", 1}});
    EXPECT_TRUE(wait_for_text("Checking 2/3…"));
    az->set_state({{"seen", 2}});
    host->settle();

    EXPECT_EQ(button_text(), "⚡ Check all");
    EXPECT_FALSE(button()->attr("disabled").has_value());
    // The first value is from the first render and the second from the click; each finished chain
    // then adds one. An exact comparison also shows that no step was skipped or reported twice.
    EXPECT_EQ(progress, (std::vector<CheckProgress>{{0, 0}, {0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(entries(),
              (std::vector<Entry>{started(3),
                                  {ActivityLevel::Ok, "Check all completed", "3 chain(s)", ""}}));

    // One read at a time, chain after chain, workflows in step order and then the queues.
    EXPECT_EQ(az->argvs(), (std::vector<Argv>{runs_argv("A1"), runs_argv("A2"), queue_argv("qa"),
                                              runs_argv("B1"), runs_argv("B2"), runs_argv("B3"),
                                              queue_argv("qb1"), queue_argv("qb2"), runs_argv("C1"),
                                              queue_argv("qc")}));

    // Taken over the runs of a chain, not averaged per workflow: B has 1 of 3, 1 of 1 and 2 of 2,
    // so 4 of 6. Its 4 dead letters are those of qb2, and its streak of 2 comes from the two
    // newest runs of B1. The rate is spelled as a calculation because the doubles are compared
    // exactly.
    EXPECT_EQ(context.chain_health.peek(),
              (ChainHealthMap{{"A", {75.0, 1, 0, 0}},  // 3 of 4; the streak of A1 is 0
                              {"B", {4.0 / 6.0 * 100.0, 4, 0, 2}},
                              {"C", {100.0, 0, 0, 0}}}));
    EXPECT_EQ(context.runs_by_chain.peek().at("B").at("B1"),
              parsed({"Failed", "Failed", "Succeeded"}));
    // The counts are active messages first, then dead letters; the second number is the one that
    // enters the health.
    EXPECT_EQ(context.queue_counts_by_chain.peek(),
              (QueueCountsByChain{{"A", {{"qa", {3, 1}}}},
                                  {"B", {{"qb1", {0, 0}}, {"qb2", {2, 4}}}},
                                  {"C", {{"qc", {0, 0}}}}}));
    for (const auto& [label, at] : context.last_checked.peek()) {
        EXPECT_GE(at, before) << label;
        EXPECT_LE(at, unix_now()) << label;
    }
    EXPECT_EQ(context.last_checked.peek().size(), 3u);

    const auto points = history().chains;
    ASSERT_EQ(points.size(), 3u);
    ASSERT_EQ(points.at("B").size(), 1u);
    // The point's own time is used to build the expected one, so this line compares the figures
    // alone. The next line checks the time against the moment before the click.
    EXPECT_EQ(points.at("B")[0],
              records::make_health_point(points.at("B")[0].ts, {4.0 / 6.0 * 100.0, 4, 0, 2}));
    EXPECT_GE(points.at("B")[0].ts, before);
}

// Throttling is the strictest stop: after the failure on B2 not even the queues of B are read,
// unlike the failure classes of the next test, where a failing workflow still leaves the queues to
// be tried.
TEST_F(CheckAll, ThrottlingStopsTheCheckAfterTheChainInProgress) {
    const std::string throttled =
        "ERROR: (TooManyRequests) Too Many Requests. Status: 429, Retry-After: 30\n";
    // No rules are given for B3, the queues of B or anything of C, since the check is expected to
    // end before it asks for them.
    start({runs_ok("A1", {"Succeeded"}), runs_ok("A2", {"Succeeded"}), queue_ok("qa", 1, 0),
           runs_ok("B1", {"Failed"}), fails(runs_argv("B2"), throttled)});
    preset_old_figures();

    // Taken on both sides of the check, because the moment at which B1 was read is known only to
    // lie between them.
    const auto from = services::KpiClock::now();
    click();
    host->settle();
    const auto to = services::KpiClock::now();

    // The third workflow of B, B's queues and all of C were never read.
    EXPECT_EQ(az->argvs(), (std::vector<Argv>{runs_argv("A1"), runs_argv("A2"), queue_argv("qa"),
                                              runs_argv("B1"), runs_argv("B2")}));
    // Three entries in order: the start, the reason for the early stop, and the list of errors.
    // The stop counts the chain in progress, so A and B make "2 of 3", while only B is listed with
    // an error.
    EXPECT_EQ(
        entries(),
        (std::vector<Entry>{
            started(3),
            {ActivityLevel::Warn, "Check all stopped early", "throttled after 2 of 3 chain(s)",
             "Azure was throttling or resetting connections. Wait a minute, then check "
             "again."},
            {ActivityLevel::Warn, "Check all completed with errors",
             "1 of 3 chain(s) had per-step errors",
             "• B\nRun history of workflow B2: " + throttled + kKept}}));
    // Progress stays at the point where the check stopped. The button is back to its idle label
    // because that depends on check_running, not on the progress.
    EXPECT_EQ(progress.back(), (CheckProgress{2, 3}));
    EXPECT_EQ(button_text(), "⚡ Check all");

    // A is fresh; B keeps its figures and its time, with B1's new runs merged in; C is untouched.
    EXPECT_EQ(context.chain_health.peek(),
              (ChainHealthMap{{"A", {100.0, 0, 0, 0}}, {"B", kOldHealth}, {"C", kOldHealth}}));
    EXPECT_EQ(context.last_checked.peek().at("B"), kOldChecked);
    EXPECT_EQ(context.last_checked.peek().at("C"), kOldChecked);
    EXPECT_GT(context.last_checked.peek().at("A"), kOldChecked);
    // Runs are merged per workflow: B1 has its new run, while B2, which failed, and B3, which was
    // not asked, keep the older ones. Dropping them would leave the chain with a partial picture.
    const auto& b_runs = context.runs_by_chain.peek().at("B");
    EXPECT_EQ(b_runs.at("B1"), parsed({"Failed"}));
    EXPECT_EQ(b_runs.at("B2"), parsed({"Cancelled"}));
    EXPECT_EQ(b_runs.at("B3"), parsed({"Cancelled"}));
    // B1 as the check read it, the others as the earlier check left them.
    const auto& b_digests = context.run_digests.peek().at("B");
    const services::KpiClock::time_point old_read{std::chrono::seconds(kOldChecked)};
    // The digests carry the time of their read per workflow, so one chain can hold a new and two
    // old times. Each has to match the runs it was made from.
    EXPECT_EQ(b_digests,
              zolm::testing::digested_as_read(
                  b_runs, {{"B1", zolm::testing::read_between(b_digests, "B1", from, to)},
                           {"B2", old_read},
                           {"B3", old_read}}));
    EXPECT_EQ(context.queue_counts_by_chain.peek().at("B"),
              (std::map<std::string, std::pair<std::int64_t, std::int64_t>>{{"qb1", {99, 99}},
                                                                            {"qb2", {99, 99}}}));
    // Only a completely read chain adds a history point; B would otherwise record a rate based on
    // one workflow out of three.
    EXPECT_EQ(history_labels(), std::vector<std::string>{"A"});
}

// Runs one case per kind of classified failure. A is read completely, B meets the failure, and C
// is not reached. The expected text comes from the class of the failure and from the kind of read
// that met it: a missing role reads differently for run history and for queue counts.
TEST_F(CheckAll, ClassifiedFailuresStopWithTheirExplanation) {
    const std::string gateway =
        "ERROR: (BadGateway) The gateway did not receive a response from 'Microsoft.Web'\n";
    const std::string expired =
        "ERROR: AADSTS700082: The refresh token has expired due to inactivity.\n";
    const std::string denied =
        "ERROR: (AuthorizationFailed) The client 'ops@contoso.com' does not have authorization "
        "to perform action 'Microsoft.Web/sites/hostruntime/read'\n";
    const std::string gateway_explanation =
        "Microsoft.Web returned a gateway error (502-504). An Azure-side fault, not a problem "
        "with access or this app — try again shortly.";
    const std::string role_explanation =
        "Azure refused the hostruntime run-history read with an RBAC denial — you're signed in, "
        "but that account lacks the role needed on this Logic App. Signing in again will not fix "
        "this; ask an Owner or User Access Administrator for a role (Contributor, or Reader is "
        "not enough for hostruntime calls).";
    const std::string queue_role_explanation =
        "Azure refused the queue-count read with an RBAC denial — you're signed in, but that "
        "account lacks the role needed on this Service Bus namespace. Signing in again will not "
        "fix this; ask an Owner or User Access Administrator for a role (Reader on the namespace "
        "is enough to read queue counts).";
    const std::vector<Json> a_good{runs_ok("A1", {"Succeeded"}), runs_ok("A2", {"Succeeded"}),
                                   queue_ok("qa", 0, 0)};
    // b_reads are the answers the fake az has for B, and b_calls the commands expected for it in
    // order. They list the same reads in these cases, so a command that should have been skipped
    // shows up as an extra call.
    struct Case {
        const char* name;
        std::vector<Json> b_reads;
        std::vector<Argv> b_calls;
        std::string label;
        std::string explanation;
        std::string b_errors;
    };
    // A failure among the workflows ends the workflow reads, and one among the queues ends the
    // queue reads. In the last case both happen: both errors are listed, but the label and the
    // explanation are those of the gateway failure.
    const Case cases[] = {
        // The rest of the workflows is skipped, the queues are still read.
        {"gateway on a workflow",
         {fails(runs_argv("B1"), gateway), queue_ok("qb1", 1, 1), queue_ok("qb2", 1, 1)},
         {runs_argv("B1"), queue_argv("qb1"), queue_argv("qb2")},
         "Azure unavailable",
         gateway_explanation,
         "Run history of workflow B1: " + gateway},
        {"expired session",
         {runs_ok("B1", {"Succeeded"}), fails(runs_argv("B2"), expired), queue_ok("qb1", 0, 0),
          queue_ok("qb2", 0, 0)},
         {runs_argv("B1"), runs_argv("B2"), queue_argv("qb1"), queue_argv("qb2")},
         "session expired",
         "Azure refused the hostruntime run-history read with a token error — sign-in expired or "
         "was revoked. Run `az login`, then check again.",
         "Run history of workflow B2: " + expired},
        {"missing role on a queue",
         {runs_ok("B1", {"Succeeded"}), runs_ok("B2", {"Succeeded"}), runs_ok("B3", {"Succeeded"}),
          fails(queue_argv("qb1"), denied)},
         {runs_argv("B1"), runs_argv("B2"), runs_argv("B3"), queue_argv("qb1")},
         "missing role",
         queue_role_explanation,
         "Counts of queue qb1: " + denied},
        // The class met first names the stop.
        {"gateway, then missing role",
         {fails(runs_argv("B1"), gateway), fails(queue_argv("qb1"), denied)},
         {runs_argv("B1"), queue_argv("qb1")},
         "Azure unavailable",
         gateway_explanation,
         "Run history of workflow B1: " + gateway + "\nCounts of queue qb1: " + denied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so the entries and the progress of the case before have to
        // be cleared by hand.
        records::clear_activity();
        progress.clear();
        std::vector<Json> reads = a_good;
        reads.insert(reads.end(), c.b_reads.begin(), c.b_reads.end());
        start(reads);
        preset_old_figures();

        click();
        host->settle();

        // The calls for A come first in every case. Comparing the full list also shows that
        // nothing of C was read.
        std::vector<Argv> calls{runs_argv("A1"), runs_argv("A2"), queue_argv("qa")};
        calls.insert(calls.end(), c.b_calls.begin(), c.b_calls.end());
        EXPECT_EQ(az->argvs(), calls);
        EXPECT_EQ(entries(),
                  (std::vector<Entry>{
                      started(3),
                      {ActivityLevel::Warn, "Check all stopped early",
                       c.label + " after 2 of 3 chain(s)", c.explanation},
                      {ActivityLevel::Warn, "Check all completed with errors",
                       "1 of 3 chain(s) had per-step errors", "• B\n" + c.b_errors + kKept}}));
        EXPECT_EQ(context.chain_health.peek().at("B"), kOldHealth);
        EXPECT_EQ(context.last_checked.peek().at("B"), kOldChecked);
        // The history file is shared by the cases and may already hold points for A, so just the
        // labels are compared. A point for B or C from any case would make this fail.
        EXPECT_EQ(history_labels(), std::vector<std::string>{"A"});
        // The next start() replaces the fake az before the host, so the old screen is taken down
        // first.
        host.reset();
    }
}

// A failure that fits no known class says nothing about the other reads, so the check carries on:
// even within A, the second workflow and the queue are tried after the first workflow has failed.
TEST_F(CheckAll, UnclassifiedFailuresAreListedPerChainAndTheCheckGoesOn) {
    const std::string missing = "ERROR: (WorkflowNotFound) The workflow could not be found.\n";
    const std::string queue_gone = "ERROR: (EntityNotFound) Queue 'qc' not found.\n";
    std::vector<Json> reads{fails(runs_argv("A1"), missing), fails(runs_argv("A2"), missing),
                            fails(queue_argv("qa"), queue_gone)};
    for (const auto& rule : all_good())
        reads.push_back(rule);  // B and C answer; the rules of A above come first
    // Put in front for the same reason as the rules of A: all_good() also has an answer for qc,
    // and the earlier rule is the one used.
    reads.insert(reads.begin(), fails(queue_argv("qc"), queue_gone));
    start(reads);
    preset_old_figures();

    click();
    host->settle();

    // Six workflow reads and four queue reads, the same number as when all of them succeed.
    EXPECT_EQ(az->argvs().size(), 10u);  // every chain was visited
    // No "stopped early" entry comes between these two. The az messages end with a line feed of
    // their own, so the joining one leaves an empty line between the errors of a chain.
    EXPECT_EQ(entries(),
              (std::vector<Entry>{started(3),
                                  {ActivityLevel::Warn, "Check all completed with errors",
                                   "2 of 3 chain(s) had per-step errors",
                                   "• A\nRun history of workflow A1: " + missing +
                                       "\nRun history of workflow A2: " + missing +
                                       "\nCounts of queue qa: " + queue_gone +
                                       "\n\n• C\nCounts of queue qc: " + queue_gone + kKept}}));
    EXPECT_EQ(progress.back(), (CheckProgress{3, 3}));

    // A read nothing and C lacks its dead letters: both keep their figures. C's runs were read.
    EXPECT_EQ(context.chain_health.peek().at("A"), kOldHealth);
    EXPECT_EQ(context.chain_health.peek().at("C"), kOldHealth);
    EXPECT_EQ(context.chain_health.peek().at("B"), (ChainHealth{4.0 / 6.0 * 100.0, 4, 0, 2}));
    EXPECT_EQ(context.last_checked.peek().at("A"), kOldChecked);
    // Runs and health are stored separately: the new runs of C are kept although its health could
    // not be worked out without the count of qc.
    EXPECT_EQ(context.runs_by_chain.peek().at("C").at("C1"), parsed({"Succeeded"}));
    EXPECT_EQ(context.queue_counts_by_chain.peek().at("C").at("qc"),
              (std::pair<std::int64_t, std::int64_t>{99, 99}));
    EXPECT_EQ(history_labels(), std::vector<std::string>{"B"});
}

// A queue read needs a namespace. The profile's own comes first, then the one found by the lookup.
// With neither, it matters whether the lookup has said that none exists or has simply not answered
// yet.
TEST_F(CheckAll, TakesTheNamespaceFromTheProfileOrTheLookup) {
    const ChainList one{{"C", {{"C1", "", ""}}, {"qc"}, {}}};
    struct Case {
        const char* name;
        std::string profile_namespace;
        std::optional<std::string> found;
        bool none_exists;                 // the lookup answered: no namespace at all
        std::optional<std::string> used;  // none: no queue is read
    };
    // The first case sets both a profile namespace and a different found one, so it shows which of
    // them wins.
    const Case cases[] = {
        {"profile's own", kNs, "sbns-found", false, kNs},
        {"found by the lookup", "", "sbns-found", false, "sbns-found"},
        {"none found yet", "", std::nullopt, false, std::nullopt},
        {"none exists", "", std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        records::clear_activity();
        // The queue answers alike in both namespaces, so the figures cannot give away a wrong
        // choice; the list of commands below does that.
        start({runs_ok("C1", {"Succeeded"}), queue_ok("qc", 4, 2, kNs),
               queue_ok("qc", 4, 2, "sbns-found")},
              profile(c.profile_namespace), one);
        // These two signals belong to the session, which exists only after start(), so they are
        // set afterwards and before the click.
        context.found_namespace.set(c.found);
        context.no_namespace_found.set(c.none_exists);
        host->run_ready();

        click();
        host->settle();

        std::vector<Argv> calls{runs_argv("C1")};
        if (c.used) calls.push_back(queue_argv("qc", *c.used));
        EXPECT_EQ(az->argvs(), calls);
        if (c.used) {
            // One good run out of one gives 100, and the 2 is the dead-letter count of qc, the
            // second number of its answer.
            EXPECT_EQ(context.chain_health.peek().at("C"), (ChainHealth{100.0, 2, 0, 0}));
            EXPECT_EQ(std::get<1>(entries().back()), "Check all completed");
        } else if (c.none_exists) {
            // Queues that cannot exist are no failed read: the runs make the health, the
            // history gets its point, and the end entry says once why no queue was read.
            EXPECT_EQ(context.chain_health.peek().at("C"), (ChainHealth{100.0, 0, 0, 0}));
            EXPECT_EQ(context.last_checked.peek().count("C"), 1u);
            EXPECT_EQ(history_labels(), std::vector<std::string>{"C"});
            EXPECT_EQ(entries().back(),
                      (Entry{ActivityLevel::Ok, "Check all completed", "1 chain(s)",
                             "Queues were not read: no Service Bus namespace was found for this "
                             "profile, so dead letters count as 0."}));
        } else {
            // Unknown dead letters are not zero dead letters: no health, and it says why.
            EXPECT_TRUE(context.chain_health.peek().empty());
            // No older figures were set up here, so there is nothing to keep and both maps stay
            // empty. The detail still ends with the usual sentence about kept figures.
            EXPECT_TRUE(context.last_checked.peek().empty());
            EXPECT_EQ(entries().back(),
                      (Entry{ActivityLevel::Warn, "Check all completed with errors",
                             "1 of 1 chain(s) had per-step errors",
                             std::string("• C\nCounts of queue qc: Service Bus namespace not "
                                         "configured for this profile and not discovered yet") +
                                 kKept}));
        }
        host.reset();
        // An earlier case leaves a point for C in this file. If it stayed, the history check of
        // the last case would pass even without a new point.
        std::filesystem::remove(folder.path() / "history.json");
    }
}

// Checks that a click does not wait for az, and that a check in progress cannot be started a
// second time, neither through the button nor by a direct call.
TEST_F(CheckAll, TheClickReturnsAtOnceAndASecondClickStartsNothing) {
    // Every read answers only once the clicks are done: a handler that waited for a child would
    // not have returned to show the check running.
    std::vector<Json> held = all_good(0, /*top=*/50);
    for (auto& rule : held)
        rule["wait_for_state"] = {{"clicked", true}};
    start(held);
    // Must equal the top value given to all_good() above, since the depth is part of the command
    // that the rules answer.
    context.run_depth.set(50);
    host->run_ready();

    click();
    EXPECT_EQ(button_text(), "Checking 0/3…");

    // The disabled button swallows a click; a direct call while running is refused too.
    click();
    // Goes past the button, so it is the function's own refusal that is tested here, not the
    // disabled attribute.
    start_check_all(context);
    az->set_state({{"clicked", true}});
    host->settle();
    EXPECT_EQ(entries().front(), started(3, 50));
    // One start and one end. A second check would add its own entries and bring the ten reads
    // below to twenty.
    EXPECT_EQ(entries().size(), 2u);
    EXPECT_EQ(az->argvs().size(), 10u);
    EXPECT_EQ(std::get<1>(entries().back()), "Check all completed");
}

// Every read is slowed, so that the screen closes while A is still being read. Closing does not
// interrupt the job that is out; it prevents the next chain from being started.
TEST_F(CheckAll, AScreenClosedDuringTheCheckDropsIt) {
    std::vector<Json> slow = all_good();
    for (auto& rule : slow)
        rule["delay_ms"] = 150;
    start(slow);
    click();
    host->close();
    host.reset();

    // The job in flight reads the rest of its chain and ends into nothing; no other chain is read.
    ASSERT_TRUE(az->wait_for_answers(queue_argv("qa"), 1));
    const auto until = std::chrono::steady_clock::now() + 60s;
    // The job outlives the screen, so the host can no longer wait for it; the pool's own count is
    // polled instead. The commands are compared after it reaches 0, when no more can arrive.
    while (ui::jobs_in_flight() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ui::jobs_in_flight(), 0u);
    EXPECT_EQ(az->argvs(), (std::vector<Argv>{runs_argv("A1"), runs_argv("A2"), queue_argv("qa")}));
    // No end entry is written for a check whose screen has gone.
    EXPECT_EQ(entries(), std::vector<Entry>{started(3)});
}

// Holds the first read of B to look at the state between two chains: the history point, the check
// time and the health of A must be there already, not saved up for the end of the check.
TEST_F(CheckAll, EachChainsSampleIsInTheFileBeforeTheNextChainStarts) {
    auto reads = all_good();
    reads[3]["wait_for_state"] = {{"closed", true}};  // B1 answers once the screen has closed
    start(reads);
    click();
    // B's first read is out: A is done, its sample written and its time moved.
    const auto until = std::chrono::steady_clock::now() + 60s;
    // The appearance of B1 in the commands is the sign that A is finished. run_ready() has to be
    // called in the loop, because the step from one chain to the next is taken on this thread.
    while (az->argvs_starting(runs_argv("B1")).empty() &&
           std::chrono::steady_clock::now() < until) {
        host->run_ready();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_EQ(history_labels(), std::vector<std::string>{"A"});
    EXPECT_TRUE(context.last_checked.peek().contains("A"));
    EXPECT_TRUE(context.chain_health.peek().contains("A"));

    // The screen closed mid-check keeps what was finished.
    host->close();
    host.reset();
    // B1 is released only after the screen has gone. Its job can then run to its end, and the
    // history must still hold nothing but A.
    az->set_state({{"closed", true}});
    const auto ended = std::chrono::steady_clock::now() + 60s;
    while (ui::jobs_in_flight() > 0 && std::chrono::steady_clock::now() < ended)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(ui::jobs_in_flight(), 0u);
    EXPECT_EQ(history_labels(), std::vector<std::string>{"A"});
}

// ---- one chain, one set of figures -------------------------------------------------------------

TestHost* g_host = nullptr;

// Turns the host's clock, counted in milliseconds, into seconds on a fixed base with an offset of
// 0: a host time of 5000 adds 5. It reads g_host, which therefore has to be set before the first
// render.
LocalClock virtual_clock() {
    return LocalClock{1'715'169'600 + g_host->now().count() / 1000, [](std::int64_t) { return 0; }};
}

// "⚡ Check all", the Home tab and the selected chain's detail view on one session.
ui::Node CheckAllHomeAndDetail(const HarnessProps& props) {
    // All three parts share one session, so a figure written by the check or by the Home sweep is
    // what the detail shows. The detail appears only for the chain whose label is selected, and is
    // keyed by that label.
    session::ProfileSession s = zolm::testing::use_test_session(props.config, props.profile_dir);
    if (ui::detail::first_render()) *props.context = s;
    std::vector<ui::Node> detail;
    for (const auto& chain : s.chains.get()) {
        if (chain.label != s.selected_chain.get()) continue;
        detail.push_back(ui::component(features::ChainDetailView,
                                       features::ChainDetailViewProps{s, chain}, "ChainDetailView")
                             .key(chain.label));
    }
    return ui::el("div")(
        ui::el("button").on_click([s](const ui::Event&) { start_check_all(s); })(
            ui::text("⚡ Check all")),
        ui::component(features::HomePanel, features::HomePanelProps{s, virtual_clock}, "HomePanel"),
        ui::el("div")(std::move(detail)));
}

// Two readers of different depth overlap, and the shallower one ends last. Its older and smaller
// sample must not replace the deeper figures just because it arrives later.
TEST_F(CheckAll, AHomeSweepThatEndsAfterTheCheckLeavesItsDeeperFigures) {
    // Ten runs a workflow (16 of 20 good) for the Home sweep, held until the check has ended;
    // twenty (30 of 40) for the check, which ends while the sweep is out.
    auto held_until_checked = [](Json rule) {
        rule["wait_for_state"] = {{"check", "ended"}};
        return rule;
    };
    // The two depths give different rates on purpose: the sweep's 9 + 7 good runs of 20 would be
    // 80 percent, the check's 16 + 14 of 40 are 75. The chain has no queues, so its dead letters
    // are 0.
    const std::vector<Json> reads{
        held_until_checked(runs_ok("W1", statuses_with_failed_oldest(10, 1), 0, 10)),
        held_until_checked(runs_ok("W2", statuses_with_failed_oldest(10, 3), 0, 10)),
        runs_ok("W1", statuses_with_failed_oldest(20, 4)),
        runs_ok("W2", statuses_with_failed_oldest(20, 6)),
    };
    az.emplace(zolm::testing::strict_scenario(reads));
    const std::string dir = folder.path().string();
    // With false as the second argument the host does not render yet. That leaves room to set
    // g_host, which the Home panel's clock needs, before start().
    host.emplace(
        [this, dir] {
            return ui::component(CheckAllHomeAndDetail,
                                 HarnessProps{profile(), dir, &context, &progress});
        },
        false);
    g_host = &*host;
    host->start();
    host->settle();
    context.chains.set({{"A", {{"W1", "", ""}, {"W2", "", ""}}, {}, {}}});
    host->settle();

    auto button_titled = [&](std::string_view title) {
        return host->dom().find(
            [&](const DomNode& n) { return n.tag == "button" && n.attr("title") == title; });
    };
    // The sweep is started first and its reads stay out, held by the fake. The check is clicked
    // while they wait and runs from start to end in the meantime.
    host->click(button_titled("Refresh now"));
    host->click(host->dom().by_text("button", "⚡ Check all"));
    const auto until = std::chrono::steady_clock::now() + 60s;
    // Waits for the check alone. Letting the host settle would also mean waiting for the sweep,
    // whose reads are released only after this loop.
    while (context.check_running.peek() && std::chrono::steady_clock::now() < until) {
        host->run_ready();
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_FALSE(context.check_running.peek());
    az->set_state({{"check", "ended"}});  // now the sweep's reads answer
    host->settle();
    const ChainHealth checked{75.0, 0, 0, 0};
    EXPECT_EQ(context.chain_health.peek().at("A"), checked);
    // The runs are checked along with the health: ten here would mean that the late sweep had
    // overwritten the list, leaving it at odds with the rate.
    EXPECT_EQ(context.runs_by_chain.peek().at("A").at("W1").size(), 20u);

    // Opened: the detail shows what the list shows, from the runs the label names.
    context.selected_chain.set("A");
    host->run_ready();
    // Collects the header values, the sample texts and the runs column in this fixed order, so one
    // comparison covers the whole detail view.
    auto figures = [&] {
        std::vector<std::string> out;
        for (const auto* node : host->dom().by_class("header-kpi-val"))
            out.push_back(node->text_content());
        for (const auto* node : host->dom().by_class("header-kpi-sample"))
            out.push_back(node->text_content());
        for (const auto* node : host->dom().by_class("col-runs"))
            out.push_back(node->text_content());
        return out;
    };
    // The rows agree with the header: 16 of 20 and 14 of 20 make 30 of 40, which is 75.0%.
    const std::vector<std::string> shown{"75.0%", "0", "0", "Runs", "16/20", "14/20"};
    EXPECT_EQ(figures(), shown);

    // The next sweep reads twenty a workflow, and the figures stay one set.
    host->click(button_titled("Refresh now"));
    host->settle();
    // One of the two is from the check and the other from this second sweep. It now asks for
    // twenty runs instead of ten, so it gets the same sample and the rate does not jump.
    EXPECT_EQ(az->argvs_starting(runs_argv("W1", 20)).size(), 2u);
    EXPECT_EQ(context.chain_health.peek().at("A"), checked);
    EXPECT_EQ(figures(), shown);
    // As the sweep read them, at this moment of the host's clock.
    EXPECT_EQ(context.run_digests.peek(),
              zolm::testing::digested(
                  context.runs_by_chain.peek(),
                  services::KpiClock::time_point{std::chrono::seconds(virtual_clock().now)}));
    // The fixture destroys the host after the test body, so the pointer to it is dropped first.
    g_host = nullptr;
}

}  // namespace
}  // namespace zolm::screens
