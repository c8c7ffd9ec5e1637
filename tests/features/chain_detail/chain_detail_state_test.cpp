// The pure parts of the chain detail view: the queue notice, the header figures and their bands,
// the cards, the cells of a step row, the icons, the run and action rows, and the clock time of a
// run in a pinned time zone.

#include "features/chain_detail/chain_detail_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

namespace zolm::features {
namespace {

using azure::RunAction;
using azure::WorkflowRun;

// Newest first; each run took ten seconds unless it is still running.
std::vector<WorkflowRun> runs(const std::vector<std::string>& statuses) {
    // All runs share one start time, so their place in the list is what says which is newest: "r0"
    // is the newest and the last one the oldest.
    std::vector<WorkflowRun> out;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        WorkflowRun run{fmt::format("r{}", i), statuses[i], "2024-05-01T10:00:00Z",
                        "2024-05-01T10:00:10Z"};
        // A run without an end has no duration to count.
        if (statuses[i] == "Running") run.end_time.reset();
        out.push_back(run);
    }
    return out;
}

std::vector<std::string> repeat(std::size_t n, const std::string& status) {
    return std::vector<std::string>(n, status);
}

// This is 2024-05-01 21:46:40 UTC, hours after the runs above, so that figures depending on the
// present time do not change with the machine's clock.
const auto kNow = services::KpiClock::time_point(std::chrono::seconds(1'714'600'000));

// Some phrases are enough alone, in any letter case. "Firewall" and "denied" count only together,
// in either order, which is why each of them alone is among the cases that must not match.
TEST(NetworkRestrictedError, TellsRefusedAddressesFromOtherFailures) {
    const struct {
        const char* text;
        bool refused;
    } cases[] = {
        {"Client IP has been prevented from accessing the namespace", true},
        {"PUBLIC NETWORK ACCESS IS DISABLED for this resource", true},
        {"The client is not allowed to access this entity", true},
        {"Firewall rules: request Denied", true},
        {"denied by the FIREWALL", true},
        {"(IpNotAllowed) nope", true},
        {"code: NetworkRuleSetRestriction", true},
        {"ForbiddenIp", true},
        {"the firewall is up", false},
        {"access denied", false},
        {"Operation timed out", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_network_restricted_error(c.text), c.refused) << c.text;
}

// The arguments are the failed queues, the counts held, whether the namespace is known, and
// whether the look-up found none.
TEST(QueueNotice, RefusedNetworkFirstThenFailuresThenWhyNothingIsLoaded) {
    const std::string refused = "The client IP has been prevented from accessing";
    const session::QueueErrors both{{"q1", refused}, {"q2", "timed out"}};
    // Two queues failed but the notice says one: it counts the refused queues only, and its
    // tooltip is the refusal, not the timeout.
    auto notice = queue_notice(both, {}, true, false);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->cls, "queue-ip-warn");
    EXPECT_EQ(notice->title, refused);
    EXPECT_TRUE(
        notice->text.starts_with("⚠ Active / Dead-Letter counts unavailable for 1 queue(s)"));

    // Counts held for q1 do not silence the failures of the others. Both failures are counted, and
    // the tooltip quotes the first one.
    notice = queue_notice({{"q2", "timed out"}, {"q3", "boom"}}, {{"q1", {1, 0}}}, true, false);
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->text, "⚠ Could not read queue counts for 2 queue(s). Hover for details.");
    EXPECT_EQ(notice->title, "timed out");

    // Nothing loaded: why depends on what is known of the namespace.
    EXPECT_TRUE(queue_notice({}, {}, true, false)
                    ->text.starts_with("ℹ Active / Dead-Letter counts are not loaded yet"));
    EXPECT_TRUE(queue_notice({}, {}, false, false)
                    ->text.starts_with("ℹ Service Bus namespace is still being discovered"));
    EXPECT_TRUE(queue_notice({}, {}, false, true)
                    ->text.starts_with("ℹ No Service Bus namespace was found"));
    EXPECT_EQ(queue_notice({}, {}, true, false)->cls, "queue-hint");

    // Counts without failures need no notice.
    EXPECT_FALSE(queue_notice({}, {{"q1", {3, 2}}}, true, false));
}

// The first case pools the runs of the steps: A has 19 good of 20 and B none of 5, so 19 of 25
// gives 76.0%, where the mean of the two rates would be 47.5%. Dead letters add up over the
// queues, 2 + 1 = 3.
TEST(HeaderFigures, FromOwnRunsElseFromTheHealthEntryElseNone) {
    const std::vector<records::StepDetail> steps{
        {"A", "", ""}, {"B", "queue:q", ""}, {"C", "", ""}};
    // The failure goes to the end of the list, as the oldest run, so A has no current streak and
    // the 5 comes from B.
    auto a = repeat(19, "Succeeded");
    a.push_back("Failed");
    const services::RunsMap held{{"A", runs(a)}, {"B", runs(repeat(5, "Failed"))}};
    const session::QueueCounts counts{{"q1", {3, 2}}, {"q2", {0, 1}}};
    const auto kpis = step_kpis(steps, held, {});
    ASSERT_EQ(kpis.size(), 2u);  // C holds no runs

    // Each figure compared below differs from what the runs and counts give, so a value taken from
    // the wrong source would show.
    const records::ChainHealth health{50.0, 9, 0, 1};
    const auto own = header_figures(kpis, true, counts, &health);
    ASSERT_TRUE(own);
    EXPECT_EQ(header_rate_text(own->rate), "76.0%");
    EXPECT_EQ(own->dead_letters, 3);
    EXPECT_EQ(own->streak, 5u);

    // Runs held, none of them the chain's: no rate, yet the counts' dead letters.
    const auto other =
        header_figures(step_kpis(steps, {{"Z", runs({"Failed"})}}, {}), true, counts, &health);
    // The flag says that runs are held, so the health entry is left aside even though none of the
    // runs belongs to a step of this chain.
    EXPECT_EQ(other, (HeaderFigures{std::nullopt, 3, 0}));

    const records::ChainHealth no_rate{std::nullopt, 4, 0, 0};
    // Without runs the health entry is used, and its missing rate stays missing while its 4 dead
    // letters are kept.
    EXPECT_EQ(header_figures({}, false, {}, &no_rate), (HeaderFigures{std::nullopt, 4, 0}));
    EXPECT_EQ(header_rate_text(std::nullopt), "—");
    // With neither runs nor a health entry there are no figures at all, even though counts were
    // passed.
    EXPECT_FALSE(header_figures({}, false, counts, nullptr));
}

// The step with the most runs decides. With 10 and 4 runs against a picker at 100, the largest is
// 10, which is below 100, so 10 is named. With 20 and 7 against 20 the largest reaches the picker,
// and nothing is named.
TEST(HeaderFigures, NameTheSampleTheyCoverWhenItIsShortOfThePicker) {
    const std::vector<records::StepDetail> steps{{"A", "", ""}, {"B", "", ""}};
    const struct {
        std::size_t a, b;
        std::uint32_t sample;
        std::optional<std::size_t> named;
    } cases[] = {
        {10, 10, 20, 10},           // a shallower read: "last 10"
        {20, 7, 20, std::nullopt},  // one step holds the whole sample
        {100, 100, 20, std::nullopt},
        {10, 4, 100, 10},  // the picker moved, nothing read yet at 100
    };
    for (const auto& c : cases) {
        const services::RunsMap held{{"A", runs(repeat(c.a, "Succeeded"))},
                                     {"B", runs(repeat(c.b, "Succeeded"))}};
        EXPECT_EQ(shallower_sample(step_kpis(steps, held, {}), c.sample), c.named)
            << c.a << " " << c.b << " " << c.sample;
    }
    EXPECT_EQ(shallower_sample({}, 20), std::nullopt);  // no step holds runs
}

// The bands start at 95 and 80: 95.0 is still good and 94.99 is not, 80.0 is still a warning and
// 79.99 is bad. A missing rate gets no class.
TEST(HeaderFigures, BandsWithInclusiveLowerBounds) {
    const struct {
        std::optional<double> rate;
        const char* cls;
    } rates[] = {{100.0, "kpi-good"}, {95.0, "kpi-good"}, {94.99, "kpi-warn"}, {80.0, "kpi-warn"},
                 {79.99, "kpi-bad"},  {0.0, "kpi-bad"},   {std::nullopt, ""}};
    for (const auto& c : rates)
        EXPECT_EQ(rate_class(c.rate), c.cls) << c.rate.value_or(-1);

    // The index is the streak's length: none is good, one or two warn, three or more are bad.
    const char* streaks[] = {"kpi-good", "kpi-warn", "kpi-warn", "kpi-bad", "kpi-bad"};
    for (std::uint64_t s = 0; s < 5; ++s)
        EXPECT_EQ(streak_class(s), streaks[s]) << s;

    EXPECT_EQ(dead_letter_class(0), "kpi-good");
    EXPECT_EQ(dead_letter_class(1), "kpi-bad");
    // Zero alone is good; a negative count is shown as bad like a positive one.
    EXPECT_EQ(dead_letter_class(-1), "kpi-bad");
}

// Only steps that have durations enter the mean: (10 + 20) / 2 = 15, while dividing by all three
// steps would give 10. The p95 is the largest one, 90 seconds, written as 1.5m.
TEST(DurationCards, MeanOfMeansLargestP95AndStuckRuns) {
    StepKpis kpis(3);
    kpis[0].second.mean_duration_secs = 10;
    kpis[0].second.p95_duration_secs = 30;
    kpis[1].second.mean_duration_secs = 20;
    kpis[1].second.p95_duration_secs = 90;
    EXPECT_EQ(duration_cards(kpis), (DurationCards{"15.0s", "p95: 1.5m", 0}));

    // The third step still has no durations, yet its stuck runs are counted.
    kpis[2].second.stuck.resize(2);
    EXPECT_EQ(duration_cards(kpis).stuck, 2u);
    EXPECT_EQ(duration_cards({}), (DurationCards{"—", "", 0}));
}

TEST(StepRow, FigureCells) {
    auto kpis_of = [](std::vector<std::string> statuses) {
        return services::run_kpis(runs(statuses), kNow);
    };
    // With the failures newest, the streak equals the number of failures: with(1, 7) gives 1 of 8
    // and a streak of 7.
    auto with = [&](std::size_t ok, std::size_t failed) {
        auto s = repeat(ok, "Succeeded");
        auto f = repeat(failed, "Failed");
        f.insert(f.end(), s.begin(), s.end());  // the failures newest
        return kpis_of(f);
    };
    using Cells = std::array<Cell, 4>;
    // 19 of 20 and 4 of 5 fall exactly on the bounds of 95 and 80.
    const auto nineteen = with(19, 1);
    const auto four = with(4, 1);
    const auto one = with(1, 7);
    // 39 of 40 is 97.5%, which rounds up to 98, whereas 12.5 rounds down to 12: a half goes to the
    // even number in both.
    const auto most = with(39, 1);
    // Figures over zero runs are not the same as no figures: the streak is then a green 0 instead
    // of a grey dash. The table below keeps pointers to these locals, so they have to outlive it.
    const auto none = kpis_of({});
    const struct {
        const services::RunKpis* kpis;
        Cells cells;
    } cases[] = {
        {nullptr,
         {Cell{"col col-rate kpi-na", "—"}, Cell{"col col-runs kpi-na", "—"},
          Cell{"col col-dur kpi-na", "—"}, Cell{"col col-streak kpi-na", "—"}}},
        {&none,
         {Cell{"col col-rate kpi-na", "—"}, Cell{"col col-runs", "—"}, Cell{"col col-dur", "—"},
          Cell{"col col-streak kpi-good", "0"}}},
        {&nineteen,
         {Cell{"col col-rate kpi-good", "95%"}, Cell{"col col-runs", "19/20"},
          Cell{"col col-dur", "10.0s"}, Cell{"col col-streak kpi-warn", "1"}}},
        {&four,
         {Cell{"col col-rate kpi-warn", "80%"}, Cell{"col col-runs", "4/5"},
          Cell{"col col-dur", "10.0s"}, Cell{"col col-streak kpi-warn", "1"}}},
        // 12.5 rounds to the even neighbour.
        {&one,
         {Cell{"col col-rate kpi-bad", "12%"}, Cell{"col col-runs", "1/8"},
          Cell{"col col-dur", "10.0s"}, Cell{"col col-streak kpi-bad", "7"}}},
        {&most,
         {Cell{"col col-rate kpi-good", "98%"}, Cell{"col col-runs", "39/40"},
          Cell{"col col-dur", "10.0s"}, Cell{"col col-streak kpi-warn", "1"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(figure_cells(c.kpis), c.cells) << (c.kpis ? c.kpis->total : 999);
}

// Cancelled and Skipped swap their signs between runs and actions. Matching is by exact case, so
// "failed" falls through to each function's default, which is a warning for a step but a circle
// for runs and actions.
TEST(Icons, RunsAndActionsDifferForCancelledAndSkipped) {
    const struct {
        const char* status;
        const char* step;
        const char* run;
        const char* action;
    } cases[] = {
        {"Succeeded", "✅", "✅", "✅"}, {"Failed", "❌", "❌", "❌"},  {"Running", "⏳", "⏳", "⏳"},
        {"Cancelled", "⚠", "⊘", "○"}, {"Skipped", "⚠", "○", "⊘"}, {"Waiting", "⚠", "○", "○"},
        {"failed", "⚠", "○", "○"},
    };
    for (const auto& c : cases) {
        const WorkflowRun run{"r", c.status, "", std::nullopt};
        EXPECT_EQ(step_status_icon(&run), c.step) << c.status;
        EXPECT_EQ(run_status_icon(c.status), c.run) << c.status;
        EXPECT_EQ(action_status_icon(c.status), c.action) << c.status;
    }
    // No run at all is a circle, unlike a run whose status is not known, which warns.
    EXPECT_EQ(step_status_icon(nullptr), "○");

    // The newest run is the first in the list. An empty list for B and no entry for C both give
    // null.
    const services::RunsMap held{{"A", runs({"Failed", "Succeeded"})}, {"B", {}}};
    ASSERT_NE(latest_run(held, "A"), nullptr);
    EXPECT_EQ(latest_run(held, "A")->name, "r0");
    EXPECT_EQ(latest_run(held, "B"), nullptr);
    EXPECT_EQ(latest_run(held, "C"), nullptr);
}

// The colon belongs to the queue prefix, so a bare "queue" is an ordinary link, and letter case
// matters for every kind. An empty link reads "trigger" only on the first step, index 0.
TEST(StepRow, LinkKindAndText) {
    const struct {
        const char* link;
        std::size_t index;
        const char* kind;
        const char* text;
    } cases[] = {
        {"queue:orders", 1, "link-queue", "queue:orders"},
        {"queue:", 1, "link-queue", "queue:"},
        {"queue", 1, "link-other", "queue"},
        {"invoke", 2, "link-invoke", "invoke"},
        {"Invoke", 2, "link-other", "Invoke"},
        {"EventGrid", 1, "link-eg", "EventGrid"},
        {"eventgrid", 1, "link-other", "eventgrid"},
        {"", 0, "link-other", "trigger"},
        {"", 3, "link-other", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(link_class(c.link), c.kind) << c.link;
        EXPECT_EQ(link_text(c.link, c.index), c.text) << c.link;
    }
}

// The triggers are tried from left to right. No route is known for a, so b wins and c is not
// reached, although it has a route too.
TEST(StepRow, EventGridCellOfTheFirstRoutedQueueTrigger) {
    records::EventGridFilter f1{"subject", "StringBeginsWith", {"/orders", "/bills"}};
    records::EventGridFilter f2{"data.kind", "StringIn", {"new"}};
    const session::EventGridLinks routes{{"b", {"orders-topic", "to-b", {f1, f2}}},
                                         {"", {"empty-topic", "to-empty", {}}},
                                         {"c", {"c-topic", "to-c", {}}}};
    auto cell = event_grid_cell("queue:a, queue:b, ServiceBus:c", routes);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->text, "⚡ orders-topic");
    // The values of one filter are joined with commas and the filters with a middle dot, on a
    // second line of the tooltip.
    EXPECT_EQ(cell->title,
              "Fed by Event Grid: orders-topic → to-b\nsubject StringBeginsWith /orders,/bills · "
              "data.kind StringIn new");
    EXPECT_EQ(event_grid_cell("ServiceBus:c", routes)->text, "⚡ c-topic");
    EXPECT_EQ(event_grid_cell("queue:", routes)->title,
              "Fed by Event Grid: empty-topic → to-empty\n");
    // b has a route, but "http:b" is not a queue trigger, and queue a has no route, so there is no
    // cell.
    EXPECT_FALSE(event_grid_cell("recurrence:hourly, http:b, queue:a", routes));
    EXPECT_FALSE(event_grid_cell("", {{"x", {}}}));
}

// Whether a time is today is decided after adding the offset: 21:59:59 UTC is 23:59:59 on the same
// local day, one second later is already the next. Text without a zone, with a zone lacking its
// colon or with trailing words counts as unreadable; it is cut to 19 characters with a space for
// the T and is not shifted.
TEST(ClockTime, LocalTimeTodayDateAndTimeOtherwiseCutTextWhenUnreadable) {
    const std::int64_t now = 1'714'564'800;  // 2024-05-01 12:00 UTC, 14:00 local
    // Two hours east of UTC.
    const LocalClock clock{now, [](std::int64_t) { return std::int64_t{7200}; }};
    const struct {
        const char* text;
        const char* label;
    } cases[] = {
        {"2024-05-01T10:20:30Z", "12:20:30"},
        {"2024-05-01T21:59:59Z", "23:59:59"},
        {"2024-05-01T22:00:00Z", "05-02 00:00"},  // the next local day
        {"2024-04-30T21:15:00Z", "04-30 23:15"},
        {"2024-05-01T09:15:00+09:00", "02:15:00"},  // 00:15 UTC, today in local time
        {"2024-05-01T10:20:30.5", "2024-05-01 10:20:30"},
        {"2024-05-01T10:20:30+0200", "2024-05-01 10:20:30"},
        {"2024-05-01T10:20:30Z junk", "2024-05-01 10:20:30"},
        {"yesterday", "yesterday"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(clock_time_label(c.text, clock), c.label) << c.text;
}

TEST(RunRows, ClassTitleDurationAndTheFailedFilter) {
    const WorkflowRun failed{"R1", "Failed", "2024-05-01T10:20:30Z", "2024-05-01T10:20:31.5Z"};
    const WorkflowRun running{"R2", "Running", "2024-05-01T10:20:30Z", std::nullopt};
    const WorkflowRun waiting{"R3", "Waiting", "2024-05-01T10:20:30Z", std::nullopt};
    const WorkflowRun backwards{"R4", "Succeeded", "2024-05-01T10:20:30Z",
                                "2024-05-01T10:20:29.75Z"};

    // The current run's class replaces the one for a failed run, so the two are not combined.
    EXPECT_EQ(run_row_class(failed, "R1"), "run-row run-row-current");
    EXPECT_EQ(run_row_class(failed, ""), "run-row run-row-bad");
    EXPECT_EQ(run_row_class(running, "R1"), "run-row");
    EXPECT_EQ(run_row_title(failed), "Failed · 2024-05-01T10:20:30Z\nRun R1");

    EXPECT_EQ(run_duration_text(failed), "1.5s");
    // Neither run has an end; only the status Running reads "running", the other gets a dash.
    EXPECT_EQ(run_duration_text(running), "running");
    EXPECT_EQ(run_duration_text(waiting), "—");
    // An end 0.25 seconds before the start keeps its sign and its fraction.
    EXPECT_EQ(run_duration_text(backwards), "-250ms");

    const std::vector<WorkflowRun> all{failed, running, failed};
    EXPECT_EQ(listed_runs(all, false), all);
    // The filter keeps the order and the repeated run.
    EXPECT_EQ(listed_runs(all, true), (std::vector<WorkflowRun>{failed, failed}));
    EXPECT_TRUE(listed_runs({running}, true).empty());
}

TEST(ActionRows, ClassAndFailedBadge) {
    EXPECT_EQ(action_row_class("Failed"), "action-row action-failed");
    EXPECT_EQ(action_row_class("Skipped"), "action-row action-skipped");
    EXPECT_EQ(action_row_class("Cancelled"), "action-row");
    const std::vector<RunAction> actions{
        {"a", "Failed", "boom"}, {"b", "Succeeded", std::nullopt}, {"c", "Failed", std::nullopt}};
    // a and c both count, with or without an error message; when nothing failed the badge text is
    // empty.
    EXPECT_EQ(failed_actions_badge(actions), "2 failed action(s)");
    EXPECT_EQ(failed_actions_badge({{"b", "Succeeded", std::nullopt}}), "");
}

}  // namespace
}  // namespace zolm::features
