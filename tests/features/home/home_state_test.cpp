// The Home tab's pure figures: labels on an injected clock and time zone, the poll's back-off and
// interval, the sweep's error tally, and the section lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/chrono.h>
#include <fmt/format.h>

#include "../../support/test_session.hpp"
#include "features/home/home_state.hpp"

namespace zolm::features {
namespace {

using services::PollErrorClass;
using zolm::testing::digested;

// 2024-05-08T12:00:00Z, a Wednesday.
constexpr std::int64_t kNow = 1'715'169'600;
// Offsets and ages in these tests are whole seconds, so hours and days are plain counts to add to
// or take from kNow.
constexpr std::int64_t kHour = 3600;
// The same instant as kNow, as the time point that digested() takes, so the digests and the labels
// agree on what "now" is.
const services::KpiClock::time_point kNowClock{std::chrono::seconds(kNow)};
constexpr std::int64_t kDay = 86'400;

// Builds a clock whose offset function ignores the instant it is asked about, so the zone never
// changes its clocks. The offset is in seconds east of UTC: -5 * kHour is a zone five hours
// behind.
LocalClock fixed_zone(std::int64_t now, std::int64_t offset) {
    return LocalClock{now, [offset](std::int64_t) { return offset; }};
}

// A zone two hours east of UTC that moves its clocks back one hour at 00:30 local on 2024-05-08,
// so that the midnight of that day happens twice.
LocalClock repeated_midnight(std::int64_t now) {
    // 00:30 of May 8 at +2 is 2024-05-07T22:30:00Z; from then on the zone is +1.
    constexpr std::int64_t kSwitch = kNow - 13 * kHour - 30 * 60;
    // The offset depends on the instant asked about, not on now. Midnight of May 8 comes at 22:00Z
    // under +2, the clocks fall back at 22:30Z to 23:30 local, and midnight comes again at 23:00Z
    // under +1. With two candidates for the start of the day, failing_window_start is expected to
    // go back 24 hours.
    return LocalClock{now, [](std::int64_t at) { return at < kSwitch ? 2 * kHour : kHour; }};
}

// A time label carries the date only when the local day differs from the clock's local day, so one
// instant can read "07 May 23:59" in UTC and "01:59" at +2. Ages round down to their largest whole
// unit: 3599 seconds is 59m and 86,399 is 23h. A start in the future counts as zero elapsed time
// instead of going negative.
TEST(HomeLabels, TimesAgesAndDurationsAtTheirBounds) {
    const auto utc = fixed_zone(kNow, 0);
    const auto east = fixed_zone(kNow, 2 * kHour);
    // Zero stands for "never happened", but other negative times are real instants: -1 is the last
    // second of 1969. Durations show two units at most, so 3725 seconds (1h 2m 5s) loses its
    // seconds while 125 keeps them as 2m 5s.
    const struct {
        std::string got;
        const char* want;
    } cases[] = {
        {home_time_label(kNow - 30 * 60, utc), "11:30"},
        {home_time_label(kNow - 12 * kHour - 60, utc), "07 May 23:59"},  // yesterday 23:59
        {home_time_label(kNow - 12 * kHour - 60, east), "01:59"},  // already today where it's +2
        {home_time_label(kNow + 11 * kHour + 59 * 60, east), "09 May 01:59"},
        {home_unix_time_label(0, utc), "never"},
        {home_unix_time_label(-62'135'596'801, utc), "never"},  // before year 1
        {home_unix_time_label(253'402'300'800, utc), "never"},  // after year 9999
        {home_unix_time_label(-1, utc), "31 Dec 23:59"},
        {home_unix_time_label(kNow, utc), "12:00"},
        {home_age_label(0, utc), "never"},
        {home_age_label(kNow + 100, utc), "0s ago"},
        {home_age_label(kNow - 59, utc), "59s ago"},
        {home_age_label(kNow - 60, utc), "1m ago"},
        {home_age_label(kNow - 3599, utc), "59m ago"},
        {home_age_label(kNow - 86'399, utc), "23h ago"},
        {home_age_label(kNow - 86'400, utc), "1d ago"},
        {home_paren_age_label(kNow + 5, utc), "(just now)"},
        {home_paren_age_label(kNow - 59, utc), "(just now)"},
        {home_paren_age_label(kNow - 60, utc), "(1m)"},
        {home_paren_age_label(kNow - 3 * kDay, utc), "(3d)"},
        {home_duration_label(kNow - 3725, utc), "1h 2m"},
        {home_duration_label(kNow - 125, utc), "2m 5s"},
        {home_duration_label(kNow + 30, utc), "0s"},
        {home_duration_label(kNow - 59, utc), "59s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want);
}

TEST(HomeLabels, ErrorFirstLine) {
    // One character over the limit of 160: the first 160 stay and the ellipsis is added after
    // them, so the result is 161 characters long.
    const std::string long_line(161, 'x');
    // The limit counts characters, not bytes. Cutting after 160 bytes would leave half of the
    // first two-byte é; cutting after 160 characters keeps it whole and drops the second.
    const std::string wide = std::string(159, 'a') + "éé";  // 161 characters, 163 bytes
    // Leading blanks are trimmed and the carriage return before the line break goes too. A leading
    // line break is not skipped, though: the first line is then empty, and so is the result.
    const struct {
        std::string in;
        std::string want;
    } cases[] = {
        {"  Forbidden\r\nsecond line", "Forbidden"},
        {"one line", "one line"},
        {"", ""},
        {"\nafter an empty first line", ""},
        {long_line, std::string(160, 'x') + "…"},
        {std::string(160, 'x'), std::string(160, 'x')},
        {wide, std::string(159, 'a') + "é…"},  // a character is never cut in two
    };
    for (const auto& c : cases)
        EXPECT_EQ(home_error_first_line(c.in), c.want) << c.in;
}

// A failed sweep doubles the back-off, with a cap of 300 seconds and a floor of 60 when throttled
// or of the interval otherwise. From 20, throttling gives 60, since twice 20 is still under the
// floor. A clean sweep halves it in whole seconds, and a back-off already at or below the interval
// drops to 0: with interval 10, 18 goes to 9 and 9 goes to 0.
TEST(HomePoll, BackoffGrowsOnFailuresAndDecaysOnCleanSweeps) {
    struct Step {
        // No value means the sweep was clean; a class means it failed that way.
        std::optional<PollErrorClass> error_class;
        // The interval belongs to the step because it may change between sweeps: in the last case
        // it rises from 60 to 300, which lifts the floor as well.
        std::uint64_t interval;
        std::uint64_t want;
    };
    const struct {
        const char* name;
        // The back-off in force before the first step, so a case can begin in the middle of a
        // decay.
        std::uint64_t start;
        std::vector<Step> steps;
    } cases[] = {
        {"throttled sweeps",
         0,
         {{PollErrorClass::Throttled, 10, 60},
          {PollErrorClass::Throttled, 10, 120},
          {PollErrorClass::Throttled, 10, 240},
          {PollErrorClass::Throttled, 10, 300},
          {PollErrorClass::Throttled, 10, 300}}},
        {"clean sweeps halve down to the interval",
         300,
         {{std::nullopt, 10, 150},
          {std::nullopt, 10, 75},
          {std::nullopt, 10, 37},
          {std::nullopt, 10, 18},
          {std::nullopt, 10, 9},
          {std::nullopt, 10, 0},
          {std::nullopt, 10, 0}}},
        {"a gateway fault starts at the interval",
         0,
         {{PollErrorClass::Gateway, 30, 30}, {std::nullopt, 30, 0}}},
        {"a throttled sweep after a short back-off starts at a minute",
         20,
         {{PollErrorClass::Throttled, 10, 60}}},
        {"session and role failures double from the interval",
         0,
         {{PollErrorClass::SessionExpired, 60, 60},
          {PollErrorClass::MissingRole, 60, 120},
          {PollErrorClass::Gateway, 300, 300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint64_t backoff = c.start;
        for (const auto& step : c.steps) {
            // Each result feeds the next step, so the expected values form a chain and one wrong
            // step usually makes the later ones fail too.
            backoff = next_backoff(step.error_class, step.interval, backoff);
            EXPECT_EQ(backoff, step.want);
        }
    }
}

TEST(HomePoll, DueByIntervalPlusBackoff) {
    const std::uint64_t t = 1'000'000;
    // The arguments are now, the last sweep, the interval and the back-off. A last sweep of 0
    // means none has run, so the wait is skipped even though only 5 of the 600 seconds have
    // passed.
    EXPECT_TRUE(sweep_due(5, 0, 300, 300));  // the first sweep at once
    // Interval and back-off add up to 70 seconds; the bound is inclusive, so 69 is too early and
    // 70 is due.
    EXPECT_FALSE(sweep_due(t + 69, t, 10, 60));
    EXPECT_TRUE(sweep_due(t + 70, t, 10, 60));
    EXPECT_TRUE(sweep_due(t + 10, t, 10, 0));
}

// Builds a chain with just the fields the sweep plan looks at here: the label, the step workflows,
// the queues and the parallel entries. The arguments are taken by value so that their strings can
// be moved into the record.
records::ChainDetail chain(std::string label, std::vector<std::string> steps,
                           std::vector<std::string> queues,
                           std::vector<std::string> parallel = {}) {
    records::ChainDetail c;
    c.label = std::move(label);
    for (auto& s : steps)
        c.steps.push_back({std::move(s), "", ""});
    c.queues = std::move(queues);
    c.parallel_entries = std::move(parallel);
    return c;
}

// Every chain gets a workflow or a queue name of its own, so nothing is shared and the number of
// calls is exactly workflows + queues.
session::ChainList chains_with(std::size_t workflows, std::size_t queues) {
    session::ChainList list;
    for (std::size_t i = 0; i < workflows; ++i)
        list.push_back(chain(fmt::format("c{}", i), {fmt::format("w{}", i)}, {}));
    for (std::size_t i = 0; i < queues; ++i)
        list.push_back(chain(fmt::format("q{}", i), {}, {fmt::format("q{}", i)}));
    return list;
}

TEST(HomePoll, RecommendedIntervalFromTheCallCount) {
    // The pairs 20/21 and 120/121 sit on both sides of a step. More calls per sweep mean a longer
    // interval, up to 300 seconds however many there are.
    const struct {
        std::size_t calls;
        std::uint64_t interval;
    } cases[] = {{0, 10},  {20, 10},  {21, 30},   {22, 30},
                 {61, 60}, {120, 60}, {121, 300}, {5000, 300}};
    for (const auto& c : cases)
        EXPECT_EQ(recommended_poll_interval(c.calls), c.interval) << c.calls;

    // 12 workflows and 9 queues with no overlap make 21 calls, the first count that moves the
    // interval from 10 to 30 seconds.
    EXPECT_EQ(sweep_plan(chains_with(12, 9)).calls(), 21u);
    // Shared workflows and queues count once; a parallel entry is read, so it is a call too.
    const session::ChainList shared{chain("A", {"W", "X"}, {"q"}, {"P"}),
                                    chain("B", {"W"}, {"q", "r"}), chain("C", {"W", "W"}, {})};
    const auto plan = sweep_plan(shared);
    // W is named by all three chains, and twice within C, yet appears once. The names come out
    // sorted, which puts the parallel entry P ahead of the steps.
    EXPECT_EQ(plan.workflows, (std::vector<std::string>{"P", "W", "X"}));
    EXPECT_EQ(plan.queues, (std::vector<std::string>{"q", "r"}));
    // Three distinct workflows plus two distinct queues; counting without merging would give 9.
    EXPECT_EQ(plan.calls(), 5u);
}

TEST(HomePoll, TallyCountsEveryFailureAndKeepsTheFirstClass) {
    using services::FailedRead;
    using services::PollFailure;
    SweepTally tally;
    // Seven different texts, two more than the tally stores: the count goes on to 7 while W6 and
    // W7 leave no text behind.
    for (int i = 1; i <= 7; ++i)
        tally.note(fmt::format("Run history of workflow W{}: boom (chain A)", i));
    EXPECT_EQ(tally.count, 7u);
    EXPECT_EQ(tally.texts.size(), 5u);
    EXPECT_EQ(tally.texts.back(), "Run history of workflow W5: boom (chain A)");
    // None of these notes passed a failure, so the tally has no class to report however many
    // errors it counted.
    EXPECT_FALSE(tally.failure);

    // Six notes follow, and four texts are kept: "same" once, then the three that name a read. The
    // repeat and the empty text only raise the count.
    SweepTally classified;
    classified.note("same");
    classified.note("same");  // stored once, counted twice
    classified.note("");      // a job that died: counted, no text
    // The class is the one Azure's text was given, never read from the stored text: a name may
    // say anything.
    classified.note("Run history of workflow expired-AADSTS700082: ERROR: bad request (chain A)");
    // The first classified failure decides, and with it the read its texts name.
    classified.note("Counts of queue q: ERROR: (AuthorizationFailed) denied (chain A)",
                    PollFailure{PollErrorClass::MissingRole, FailedRead::QueueCounts});
    // A later classified failure adds its text and its count but does not replace the class. The
    // expected failure therefore still pairs MissingRole with QueueCounts.
    classified.note("Run history of workflow W: ERROR: AADSTS700082 (chain A)",
                    PollFailure{PollErrorClass::SessionExpired, FailedRead::RunHistory});
    EXPECT_EQ(classified.count, 6u);
    EXPECT_EQ(classified.texts.size(), 4u);
    EXPECT_EQ(classified.failure,
              (PollFailure{PollErrorClass::MissingRole, FailedRead::QueueCounts}));
}

// The plan remembers which chains asked for each workflow and queue, so a single failed call can
// be traced back to all its users. A parallel entry such as P is traced to its chain in the same
// way as a step.
TEST(HomePoll, AFailedReadNamesItsChains) {
    const session::ChainList chains{chain("A", {"W", "X"}, {"q"}, {"P"}),
                                    chain("B", {"W"}, {"q", "r"}), chain("C", {"W"}, {"q"}),
                                    chain("D", {"W"}, {"q"}), chain("E", {"W"}, {})};
    const auto plan = sweep_plan(chains);
    // Only A has a display name; the other chains fall back to their labels in the message.
    const session::ChainNames names{{"A", "Orders"}};
    using services::FailedRead;
    // Up to three chains are named and the rest are counted: q is read for A, B, C and D, giving
    // "and 1 more", and W for five chains, giving "and 2 more".
    const struct {
        FailedRead read;
        const char* name;
        const char* line;
    } cases[] = {
        {FailedRead::RunHistory, "X", "Run history of workflow X: E (chain Orders)"},
        {FailedRead::RunHistory, "P", "Run history of workflow P: E (chain Orders)"},
        {FailedRead::QueueCounts, "r", "Counts of queue r: E (chain B)"},
        {FailedRead::QueueCounts, "q", "Counts of queue q: E (chains Orders, B, C and 1 more)"},
        {FailedRead::RunHistory, "W",
         "Run history of workflow W: E (chains Orders, B, C and 2 more)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sweep_failure_line(plan, names, c.read, c.name, "E"), c.line);

    // A queue shared by chains of long names: the reason stays within the notice's cut, and the
    // chains follow the error's first line, ahead of its further lines.
    session::ChainNames long_names;
    // Three names of 60 characters already exceed the 160-character cut, so a message that put the
    // chains before the reason would lose the reason.
    for (const char* label : {"A", "B", "C", "D"})
        long_names[label] = std::string(60, *label);
    const std::string reason = "ERROR: (AuthorizationFailed) denied";
    const std::string line = sweep_failure_line(plan, long_names, FailedRead::QueueCounts, "q",
                                                reason + "\r\nTrace id: 42\n");
    // Runs the line through the same cut the notice uses and checks that the whole reason survives
    // it.
    EXPECT_NE(home_error_first_line(line).find(reason), std::string::npos);
    // The chains are inserted at the end of the error's first line. The CRLF after it becomes a
    // plain line break, and the final line break is dropped.
    EXPECT_EQ(line, "Counts of queue q: " + reason + " (chains " + long_names["A"] + ", " +
                        long_names["B"] + ", " + long_names["C"] + " and 1 more)\nTrace id: 42");
}

// A run whose start time does not read.
azure::WorkflowRun unparsable(std::string name, std::string status) {
    return {std::move(name), std::move(status), "not a time", std::nullopt};
}

// RFC 3339 of Unix seconds.
std::string stamp(std::int64_t secs) {
    // The time point has a precision of whole seconds, so %S prints no fraction. It counts from
    // the epoch in UTC, which is why the literal Z in the next line is right.
    const std::chrono::sys_seconds t{std::chrono::seconds{secs}};
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}Z", t);
}

// A run with a readable start time; the tests place it relative to kNow or to the start of a
// window.
azure::WorkflowRun at(std::string name, std::string status, std::int64_t secs) {
    return {std::move(name), std::move(status), stamp(secs), std::nullopt};
}

// A window of one day means "since local midnight", so it depends on the zone. Longer windows are
// plain multiples of 24 hours back from now and ignore the calendar.
TEST(HomeSections, WindowStartsAtLocalMidnightOrDaysBack) {
    EXPECT_EQ(failing_window_start(1, fixed_zone(kNow, 0)), kNow - 12 * kHour);
    // 12:00 UTC is 14:00 at +2: midnight was 14 hours ago.
    EXPECT_EQ(failing_window_start(1, fixed_zone(kNow, 2 * kHour)), kNow - 14 * kHour);
    // At -5 it is 07:00: midnight was 7 hours ago.
    EXPECT_EQ(failing_window_start(1, fixed_zone(kNow, -5 * kHour)), kNow - 7 * kHour);
    EXPECT_EQ(failing_window_start(3, fixed_zone(kNow, 0)), kNow - 259'200);
    EXPECT_EQ(failing_window_start(7, fixed_zone(kNow, 0)), kNow - 7 * kDay);
    // A midnight that happens twice: a day back instead.
    EXPECT_EQ(failing_window_start(1, repeated_midnight(kNow)), kNow - kDay);
}

// Runs are ordered by start time, and unfinished, cancelled or unreadable ones are passed over.
// The newest run left must have failed at or after the window start, or there is no row. In the
// first case r4 is skipped, r3 names the row, and the streak is 2 because r1 succeeded.
TEST(HomeSections, FailingRowsNeedANewestFinishedFailureInTheWindow) {
    const std::int64_t window = kNow - 3 * kDay;
    // A wanted row lists chain, workflow, run, streak and start time. The streak may reach back
    // past the window: in the last case only r3 lies inside, but r2 and r1 still count, giving 3.
    const struct {
        const char* name;
        std::vector<azure::WorkflowRun> runs;  // newest first
        std::optional<FailingRow> want;
    } cases[] = {
        {"cancelled is passed over",
         {at("r4", "Cancelled", kNow - 10), at("r3", "Failed", kNow - 20),
          at("r2", "Failed", kNow - 30), at("r1", "Succeeded", kNow - 40)},
         FailingRow{"A", "W", "r3", 2, kNow - 20}},
        {"recovered",
         {at("r2", "Succeeded", kNow - 10), at("r1", "Failed", kNow - 20)},
         std::nullopt},
        {"failed before the window",
         {at("r2", "Failed", window - 1), at("r1", "Failed", window - 100)},
         std::nullopt},
        {"failed exactly at the window start",
         {at("r1", "Failed", window)},
         FailingRow{"A", "W", "r1", 1, window}},
        {"only running", {at("r1", "Running", kNow - 10)}, std::nullopt},
        {"unparsable start left out",
         {unparsable("r9", "Succeeded"), at("r1", "Failed", kNow - 10)},
         FailingRow{"A", "W", "r1", 1, kNow - 10}},
        {"order comes from the start times, not the list",
         {at("r1", "Failed", kNow - 50), at("r2", "Succeeded", kNow - 10)},
         std::nullopt},
        {"streak counts beyond the window",
         {at("r3", "Failed", kNow - 10), at("r2", "Failed", window - 5 * kDay),
          at("r1", "Failed", window - 6 * kDay)},
         FailingRow{"A", "W", "r3", 3, kNow - 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One chain with one workflow, so a case can produce at most one row.
        const session::RunsByChain runs{{"A", {{"W", c.runs}}}};
        const auto digests = digested(runs, kNowClock);
        const auto rows = failing_rows(digests, window);
        if (c.want) {
            EXPECT_EQ(rows, std::vector<FailingRow>{*c.want});
        } else {
            EXPECT_TRUE(rows.empty());
        }
    }
}

TEST(HomeSections, TodayAfterMidnightAndSharedRuns) {
    // 00:30 local at +2: only what failed since local midnight counts.
    const std::int64_t now = kNow - 12 * kHour + 30 * 60 - 2 * kHour + kDay;
    const auto clock = fixed_zone(now, 2 * kHour);
    const std::int64_t midnight = now - 30 * 60;
    // W1 failed a minute after local midnight and W2 a minute before it, so W2 drops out. W1
    // belongs to two chains and gets a row for each, although both hold the same run.
    const session::RunsByChain runs{
        {"A",
         {{"W1", {at("a", "Failed", midnight + 60)}}, {"W2", {at("b", "Failed", midnight - 60)}}}},
        {"B", {{"W1", {at("a", "Failed", midnight + 60)}}}},
    };
    const auto digests = digested(runs, kNowClock);
    const auto rows = failing_rows(digests, failing_window_start(1, clock));
    EXPECT_EQ(rows, (std::vector<FailingRow>{{"A", "W1", "a", 1, midnight + 60},
                                             {"B", "W1", "a", 1, midnight + 60}}));

    // Run x is held by both A and B. C has a running run whose start cannot be read and one that
    // has finished, so it adds nothing to the list of live runs.
    const session::RunsByChain running{
        {"B", {{"W", {at("x", "Running", kNow - 100)}}}},
        {"A",
         {{"W", {at("x", "Running", kNow - 100), at("y", "Running", kNow - 100)}},
          {"V", {at("z", "Running", kNow - 100), at("old", "Running", kNow - 500)}}}},
        {"C", {{"W", {unparsable("bad", "Running"), at("done", "Succeeded", kNow)}}}},
    };
    const auto running_digests = digested(running, kNowClock);
    const auto live = running_runs(running_digests);
    // Unlike the failing rows, a run shared by chains is listed once with all its chains. The
    // oldest start comes first, and equal starts are ordered by workflow and then by run.
    EXPECT_EQ(live, (std::vector<LiveRun>{{{"A"}, "V", "old", kNow - 500},
                                          {{"A"}, "V", "z", kNow - 100},
                                          {{"A", "B"}, "W", "x", kNow - 100},
                                          {{"A"}, "W", "y", kNow - 100}}));
    EXPECT_EQ(running_chain_count(live), 2u);
    // Counts what is held, not what is live: B has 1, A has 2 + 2 and C has 2. The shared run
    // counts twice, and the unreadable and finished ones are included.
    EXPECT_EQ(held_runs(running_digests).runs, 7u);
}

TEST(HomeSections, DeadLettersAndRegressions) {
    // The second number of each pair is the dead-letter count. Zero and negative counts give no
    // row; the rest are sorted by count, highest first, with the chain deciding ties.
    const session::QueueCountsByChain counts{
        {"A", {{"q1", {0, 3}}, {"shared", {1, 5}}, {"empty", {4, 0}}, {"neg", {0, -2}}}},
        {"B", {{"shared", {1, 5}}, {"q2", {0, 12}}}},
    };
    EXPECT_EQ(dead_letter_rows(counts),
              (std::vector<DeadLetterRow>{
                  {"q2", "B", 12}, {"shared", "A", 5}, {"shared", "B", 5}, {"q1", "A", 3}}));

    // Makes history points with timestamps 100, 101, 102 and so on, one per rate; an empty rate
    // still takes a timestamp.
    auto points = [](std::vector<std::optional<double>> rates) {
        std::vector<records::HealthPoint> list;
        std::uint64_t ts = 100;
        for (const auto& rate : rates)
            list.push_back({ts++, rate, 0, 0, 0});
        return list;
    };
    records::HistorySnapshot history;
    // From 90 to 80 is a fall of exactly 10 points, which is not yet a regression; the 79.9 in the
    // next chain is.
    history.chains["exactly ten"] = points({90, 90, 80});
    history.chains["fell"] = points({90, 90, 79.9});
    // A fall of 90 points, but two rated points are too few to judge by.
    history.chains["two only"] = points({100, 10});
    // The points without a rate are passed over, so the latest rate is 50, set against the 100
    // before it.
    history.chains["last without rate"] = points({100, 100, 50, std::nullopt, std::nullopt});
    history.chains["empty"] = {};
    const auto list = regressions_list(history);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].chain, "fell");
    EXPECT_DOUBLE_EQ(list[0].latest, 79.9);
    EXPECT_EQ(list[1], (services::Regression{"last without rate", 50, 100}));
    // Here points without a rate do count: the longest chain has five points, with timestamps 100
    // to 104.
    EXPECT_EQ(newest_history_at(history), 104u);
}

TEST(HomeSections, UnhealthyResourcesAndRunLabels) {
    // The second row fails on its state, the third on its availability, and the fourth on the
    // lower-case state. "Enabled" is accepted as a state and "Unknown" as an availability, so the
    // last row is not counted.
    const std::vector<records::ResourceHealthRow> rows{
        {"a", "t", "Succeeded", "Available", 0},
        {"b", "t", "Stopped", "Available", 0},
        {"c", "t", "Running", "Degraded", 0},
        {"d", "t", "running", "Available", 0},  // the comparison is exact
        {"e", "t", "Enabled", "Unknown", 0},
    };
    EXPECT_EQ(unhealthy_resource_count(rows), 3u);

    // 14 characters are shown whole; from 15 on, only the last 13 follow the ellipsis, so the
    // label grows no longer.
    EXPECT_EQ(short_run_label("12345678901234"), "run 12345678901234");
    EXPECT_EQ(short_run_label("123456789012345"), "run …3456789012345");
    // A count over per-app reads: "—" only when there were reads and all of them failed.
    EXPECT_EQ(partial_count_figure({0, 0, 0}), "0");
    // The figures are the count, the reads made and the reads that failed. With 3 reads and 2
    // failures a count of 0 still comes from one good read, so it is shown as a number.
    EXPECT_EQ(partial_count_figure({2, 3, 1}), "2");
    EXPECT_EQ(partial_count_figure({0, 3, 2}), "0");
    EXPECT_EQ(partial_count_figure({0, 3, 3}), "—");
}

}  // namespace
}  // namespace zolm::features
