/*
 * Checks how run lists and queue tallies turn into the health of a chain: a success rate, a
 * dead-letter sum, a count of stuck runs and a failure streak, in that order in the expected
 * values. The two run builders produce histories with fixed times, and the clock is passed in, so
 * nothing depends on when the tests run. The first tests work on whole maps, the next ones on a
 * chain picked out of a larger sweep, and the last on the classes and wording of poll errors.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "services/chain_health_sweep.hpp"

namespace zolm::services {
namespace {

using namespace std::chrono_literals;
using azure::WorkflowRun;
using records::ChainHealth;

// Runs start at 10:00 and take 10 s; "now" is an hour later, so a run still going is stuck.
const KpiClock::time_point kNow =
    std::chrono::sys_days{std::chrono::year{2024} / std::chrono::May / 1} + 11h;

// A "Running" run has no end time; any other status ends after 10 s, which sets the usual duration
// against which a run counts as stuck. The status is wrapped in a string because comparing two
// char pointers would compare addresses. Runs share one start time, so their place in the vector
// alone says which is newest.
WorkflowRun run(const char* status) {
    if (std::string(status) == "Running") return {"r", status, "2024-05-01T10:00:00Z", {}};
    return {"r", status, "2024-05-01T10:00:00Z", "2024-05-01T10:00:10Z"};
}

// Newest first: `head` statuses, then `count` more runs of `rest`.
std::vector<WorkflowRun> runs(std::vector<const char*> head, std::size_t count = 0,
                              const char* rest = "Succeeded") {
    // For example, runs({"Succeeded", "Failed"}, 8) gives ten runs: one success, one failure, then
    // eight more successes.
    std::vector<WorkflowRun> out;
    for (const char* status : head)
        out.push_back(run(status));
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(run(rest));
    return out;
}

TEST(ChainHealthFromRuns, WeighsRunsAndTakesTheLongestStreak) {
    struct Case {
        const char* name;
        RunsMap runs;
        std::int64_t dead_letters;
        ChainHealth expected;
    };
    // In the first case 9 successes in 15 runs give 60, where averaging the two workflows' rates
    // would give 45; the streak of 3 is B's, as A's newest run succeeded. In the second the
    // streaks are 2, 5 and 1, so 5 is expected and not 8, with 3 successes in 11 runs. With no
    // runs the rate is empty, which differs from 0 percent.
    const Case cases[] = {
        // 9 of 10 succeeded (the newest among them) and 0 of 5: weighted by runs, not by workflow.
        {"weighted rate",
         {{"A", runs({"Succeeded", "Failed"}, 8)},
          {"B", runs({"Failed", "Failed", "Failed"}, 2, "Cancelled")}},
         4,
         {60.0, 4, 0, 3}},
        {"largest streak, not the sum",
         {{"A", runs({"Failed", "Failed", "Succeeded"})},
          {"B", runs({"Failed", "Failed", "Failed", "Failed", "Failed", "Succeeded"})},
          {"C", runs({"Failed", "Succeeded"})}},
         0,
         {std::optional<double>(3.0 / 11.0 * 100.0), 0, 0, 5}},
        {"nothing read: no rate, dead letters kept", {}, 7, {std::nullopt, 7, 0, 0}},
        {"read but no runs", {{"A", {}}}, 0, {std::nullopt, 0, 0, 0}},
        // Runs that neither succeeded nor failed still count in the total.
        {"running and cancelled lower the rate",
         {{"A", runs({"Running", "Cancelled"}, 2)}},
         0,
         {50.0, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chain_health_from_runs(c.runs, c.dead_letters, kNow), c.expected);
    }
}

TEST(ChainHealthFromRuns, SumsStuckRunsOverWorkflows) {
    // A run going for an hour where finished runs took 10 s is stuck.
    const RunsMap map{{"A", runs({"Running"}, 3)}, {"B", runs({"Running", "Running"}, 3)}};
    // One running run in A and two in B make 3. Both workflows have three successes, in four and
    // five runs, hence 6 of 9.
    const auto health = chain_health_from_runs(map, 0, kNow);
    EXPECT_EQ(health.stuck_count, 3u);
    // EXPECT_EQ on floating-point values is exact, so the expected rate is written as a division
    // followed by the multiplication; another order could round differently.
    EXPECT_EQ(health.success_rate, 6.0 / 9.0 * 100.0);
}

TEST(ChainHealthFromRuns, JudgesEachWorkflowsRunsWhenTheyWereRead) {
    // Started at 10:00 where finished runs took 10 s: not stuck when read 5 s in, stuck when read
    // 11 s in or later, whenever the health is worked out.
    const auto started = kNow - 1h;
    const RunsMap map{{"A", runs({"Running"}, 3)}, {"B", runs({"Running", "Running"}, 3)}};
    // B is read late enough for its two runs to be stuck, A is not: 2. With the times swapped only
    // A's single run counts: 1. Using one time for both workflows would give 0 or 3.
    EXPECT_EQ(chain_health_from_runs(map, 0, ReadTimes{{"A", started + 5s}, {"B", started + 11s}})
                  .stuck_count,
              2u);
    EXPECT_EQ(chain_health_from_runs(map, 0, ReadTimes{{"A", started + 11s}, {"B", started + 5s}})
                  .stuck_count,
              1u);
    // A single time must act like a map that gives that time to each workflow.
    EXPECT_EQ(collect_workflow_kpis(map, ReadTimes{{"A", started + 5s}, {"B", started + 5s}}),
              collect_workflow_kpis(map, started + 5s));
}

// The map sorts its keys, so "a" comes first although it is written second. A workflow without
// runs still gets an entry, with default values, which keeps the result in step with the map.
TEST(CollectWorkflowKpis, OnePerEntryInMapOrder) {
    const RunsMap map{{"b", runs({"Failed"})}, {"a", runs({}, 2)}, {"c", {}}};
    const auto kpis = collect_workflow_kpis(map, kNow);
    ASSERT_EQ(kpis.size(), 3u);
    EXPECT_EQ(kpis[0].total, 2u);  // "a"
    EXPECT_EQ(kpis[1].failure_streak, 1u);
    EXPECT_EQ(kpis[2], RunKpis{});
    EXPECT_TRUE(collect_workflow_kpis({}, kNow).empty());
}

// The sweep covers more than the chain: "Other" and "Parallel" have runs and "elsewhere" has dead
// letters, and none of them may leak into the result.
TEST(ChainHealthFor, KeepsOnlyTheChainsReadsAndCountsEachOnce) {
    const RunsMap sweep_runs{
        {"A", runs({"Succeeded"}, 9, "Failed")},  // 1 of 10
        {"B", runs({"Failed"}, 1)},               // 1 of 2
        {"Other", runs({"Failed"}, 50, "Failed")},
        {"Parallel", runs({"Failed"})},
    };
    // The second number of a tally is the one summed as dead letters: q1 and q2 give 2 + 3 = 5.
    // Counting the repeated q1 twice would give 7.
    const TallyMap counts{{"q1", {5, 2}}, {"q2", {0, 3}}, {"elsewhere", {1, 100}}};

    // A twice, a step never read, q1 twice, a queue never read.
    const auto result =
        chain_health_for({"A", "B", "A", "Unread"}, {"q1", "q2", "q1", "gone"}, sweep_runs,
                         {{"A", kNow}, {"B", kNow}, {"Other", kNow}}, counts);
    EXPECT_EQ(result.runs, (RunsMap{{"A", sweep_runs.at("A")}, {"B", sweep_runs.at("B")}}));
    EXPECT_EQ(result.runs_read_at, (ReadTimes{{"A", kNow}, {"B", kNow}}));
    EXPECT_EQ(result.queue_counts, (TallyMap{{"q1", {5, 2}}, {"q2", {0, 3}}}));
    // A has 1 success in 10 runs and B 1 in 2, so 2 of 12; counting A twice would make it 3 of 22.
    // The streak of 1 is B's, since A's newest run succeeded.
    EXPECT_EQ(result.health, (ChainHealth{2.0 / 12.0 * 100.0, 5, 0, 1}));
    // "Unread" and "gone" were asked for but never read. They are left out of the maps and do not
    // count as errors.
    EXPECT_TRUE(result.errors.empty());
    EXPECT_FALSE(result.failure);
}

// Queues and runs are independent: without any run the rate is empty, yet the 4 dead letters still
// show.
TEST(ChainHealthFor, NoStepReadStillSumsTheQueuesRead) {
    const auto result = chain_health_for({"A", "B"}, {"q1"}, {}, {}, {{"q1", {1, 4}}});
    EXPECT_TRUE(result.runs.empty());
    EXPECT_EQ(result.health, (ChainHealth{std::nullopt, 4, 0, 0}));
}

// Repeats are kept here; chain_health_for is the one that counts a repeated name once.
TEST(StepWorkflowNames, StepOrderWithRepeats) {
    EXPECT_TRUE(step_workflow_names({}).empty());
    const std::vector<records::StepDetail> steps{
        {"A", "", ""}, {"B", "queue:q", "ServiceBus"}, {"A", "call", ""}};
    EXPECT_EQ(step_workflow_names(steps), (std::vector<std::string>{"A", "B", "A"}));
}

// Classes are tried in a fixed order, so texts that fit two of them pin that order: throttling
// before gateway, gateway before token. A dropped connection counts as throttling. Text that fits
// no class, such as a missing resource or an empty string, gives no class at all.
TEST(PollErrorClass, FirstMatchingTestDecides) {
    struct Case {
        const char* text;
        std::optional<PollErrorClass> expected;
    };
    const Case cases[] = {
        {"ERROR: (TooManyRequests) 429 Too Many Requests", PollErrorClass::Throttled},
        {"('Connection aborted.', ConnectionResetError(104))", PollErrorClass::Throttled},
        // Both throttling and a gateway fault: throttling is tested first.
        {"502 Bad Gateway after 429", PollErrorClass::Throttled},
        {"ERROR: (BadGateway) The gateway did not receive a response", PollErrorClass::Gateway},
        {"ERROR: Service Unavailable", PollErrorClass::Gateway},
        {"ERROR: (ExpiredAuthenticationToken) The access token expiry",
         PollErrorClass::SessionExpired},
        {"ERROR: (AuthorizationFailed) The client does not have authorization",
         PollErrorClass::MissingRole},
        // A gateway fault wins over a token needle in the same text.
        {"AuthenticationFailed behind a Gateway Timeout", PollErrorClass::Gateway},
        {"ERROR: ResourceNotFound: The workflow 'x' could not be found.", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(classify_poll_error(c.text), c.expected);
    }
}

TEST(PollErrorClass, FixedLabelsAndExplanations) {
    EXPECT_EQ(poll_error_label(PollErrorClass::Throttled), "throttled");
    EXPECT_EQ(poll_error_label(PollErrorClass::Gateway), "Azure unavailable");
    EXPECT_EQ(poll_error_label(PollErrorClass::SessionExpired), "session expired");
    EXPECT_EQ(poll_error_label(PollErrorClass::MissingRole), "missing role");
    // Each explanation names the read that failed: a queue refusal is never a run-history one.
    EXPECT_EQ(poll_error_explanation({PollErrorClass::Gateway, FailedRead::RunHistory}),
              "Microsoft.Web returned a gateway error (502-504). An Azure-side fault, not a "
              "problem with access or this app \xE2\x80\x94 try again shortly.");
    // The three escaped bytes are a dash in UTF-8. A hex escape takes in as many hex digits as
    // follow it, so the blank after the last one has to stay.
    EXPECT_EQ(poll_error_explanation({PollErrorClass::SessionExpired, FailedRead::RunHistory}),
              "Azure refused the hostruntime run-history read with a token error \xE2\x80\x94 "
              "sign-in expired or was revoked. Run `az login`, then check again.");
    EXPECT_EQ(poll_error_explanation({PollErrorClass::Gateway, FailedRead::QueueCounts}),
              "Microsoft.ServiceBus returned a gateway error (502-504). An Azure-side fault, not "
              "a problem with access or this app \xE2\x80\x94 try again shortly.");
    EXPECT_EQ(poll_error_explanation({PollErrorClass::SessionExpired, FailedRead::QueueCounts}),
              "Azure refused the queue-count read with a token error \xE2\x80\x94 sign-in "
              "expired or was revoked. Run `az login`, then check again.");
    // Covers the missing-role text too, whose full wording is not compared above.
    for (const auto error_class :
         {PollErrorClass::Gateway, PollErrorClass::SessionExpired, PollErrorClass::MissingRole}) {
        EXPECT_EQ(std::string(poll_error_explanation({error_class, FailedRead::QueueCounts}))
                      .find("run-history"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace zolm::services
