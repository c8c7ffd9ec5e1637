/*
 * Builds run lists by hand, passes them to the functions that derive durations, key figures,
 * digests and regressions, and compares the results with numbers worked out in advance. The
 * current time is an argument throughout, so ages and stuck runs are exact and no test waits. Run
 * lists go newest first, which the failure streak and the last success rely on, while the rate
 * history for regressions goes oldest first. Values that cannot be worked out are expected as
 * nullopt, not as zero.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "services/kpi.hpp"
#include "services/run_digest.hpp"

namespace zolm::services {
namespace {

using namespace std::chrono_literals;
using azure::WorkflowRun;
using records::HealthPoint;

// Every run of these tests starts at T0 or a whole number of seconds after it.
constexpr const char* kT0 = "2024-05-01T10:00:00Z";
// The same moment as kT0, as a time point. The two must change together, since ages are taken
// between run starts written from one and clock values counted from the other.
const KpiClock::time_point kT0Clock =
    std::chrono::sys_days{std::chrono::year{2024} / std::chrono::May / 1} + 10h;

// T0 plus `secs` as the run list writes it.
std::string at(long secs) {
    // 3725 gives 11:02:05. The hour is not carried into the next day, so secs must stay from 0 to
    // below 50400 (14 hours), where the hour would become 24, which the parser rejects.
    return fmt::format("2024-05-01T{:02}:{:02}:{:02}Z", 10 + secs / 3600, secs / 60 % 60,
                       secs % 60);
}

// The start is fixed at T0, so the end alone sets the duration.
WorkflowRun finished(const char* status, long duration_secs) {
    return {"run", status, kT0, at(duration_secs)};
}
WorkflowRun running(std::string name, std::string start = kT0) {
    return {std::move(name), "Running", std::move(start), std::nullopt};
}

// Both ends are included: 1 to 20 gives twenty runs lasting 1 to 20 seconds.
std::vector<WorkflowRun> succeeded_with_durations(long from, long to) {
    std::vector<WorkflowRun> runs;
    for (long d = to; d >= from; --d)  // newest first, and not in duration order
        runs.push_back(finished("Succeeded", d));
    return runs;
}

TEST(RunDuration, ReadsRfc3339AndTruncatesToMilliseconds) {
    struct Case {
        const char* start;
        std::optional<const char*> end;
        std::optional<double> secs;
    };
    // Truncation goes towards zero on both sides: 1.2345 s gives 1.234 and -1.2345 s gives -1.234,
    // not -1.235. Offsets are applied before subtracting, so 12:00:00+02:00 is 10:00:00Z and lies
    // 5 s before 10:00:05Z. A leap second is counted on from its minute: 23:59:60.5 is half a
    // second into the next day, which leaves 0.5 s to 00:00:01. If either time is missing or
    // malformed, there is no duration at all.
    const Case cases[] = {
        {"2024-05-01T10:00:00Z", "2024-05-01T10:00:01.2345Z", 1.234},
        {"2024-05-01T10:00:01.2345Z", "2024-05-01T10:00:00Z", -1.234},  // end before start
        {"2024-05-01T10:00:00.9Z", "2024-05-01T10:00:02.1Z", 1.2},
        {"2024-05-01t10:00:00Z", "2024-05-01 10:00:03Z", 3.0},
        {"2024-05-01T12:00:00+02:00", "2024-05-01T10:00:05Z", 5.0},
        {"2024-05-01T09:30:00-00:30", "2024-05-01T10:00:00.5Z", 0.5},
        // Azure writes seven digits; longer fractions are read to the nanosecond.
        {"2024-05-01T10:00:00.0000001Z", "2024-05-01T10:00:00.0019999Z", 0.001},
        {"2024-05-01T10:00:00Z", "2024-05-01T10:00:00.999999999999Z", 0.999},
        {"2024-12-31T23:59:59Z", "2025-01-01T00:00:01Z", 2.0},
        // Azure's own fixed-width form, read by position, and its near misses.
        {"2024-05-01T10:00:00.1234567Z", "2024-05-01T10:00:01.2345678Z", 1.111},
        {"2024-02-28T23:59:59.9990000Z", "2024-02-29T00:00:00.0000000Z", 0.001},
        {"2016-12-31T23:59:60.5000000Z", "2017-01-01T00:00:01.0000000Z", 0.5},
        {"2024-05-01T10:00:00.0000000z", "2024-05-01T10:00:02.0000000Z", 2.0},
        {"2023-02-29T10:00:00.0000000Z", "2023-03-01T10:00:00.0000000Z", std::nullopt},
        {"2024-13-01T10:00:00.0000000Z", "2024-05-01T10:00:00.0000000Z", std::nullopt},
        {"2024-05-01T24:00:00.0000000Z", "2024-05-02T00:00:01.0000000Z", std::nullopt},
        {"2024-05-01T10:60:00.0000000Z", "2024-05-01T11:00:01.0000000Z", std::nullopt},
        {"2024-05-01T10:0x:00.0000000Z", "2024-05-01T11:00:01.0000000Z", std::nullopt},
        {"2024-05-01T10:00:00.00000+0Z", "2024-05-01T11:00:01.0000000Z", std::nullopt},
        {"2024-05-01T10:00:00Z", std::nullopt, std::nullopt},
        {"yesterday", "2024-05-01T10:00:00Z", std::nullopt},
        {"2024-05-01T10:00:00Z", "2024-05-01T10:00:09", std::nullopt},   // no zone
        {"2023-02-29T10:00:00Z", "2023-03-01T10:00:00Z", std::nullopt},  // no such day
        {"2024-05-01T24:00:00Z", "2024-05-02T00:00:01Z", std::nullopt},
        {"2024-05-01T10:00:00.Z", "2024-05-01T10:00:01Z", std::nullopt},
        {"2024-05-01T10:00:00Z", "2024-05-01T10:00:01+0200", std::nullopt},
        {"2024-05-01T10:00:00Z ", "2024-05-01T10:00:01Z", std::nullopt},
    };
    for (const auto& c : cases) {
        const WorkflowRun run{"r", "Succeeded", c.start,
                              c.end ? std::optional<std::string>(*c.end) : std::nullopt};
        // The doubles are compared exactly, so 1234 ms has to come out as the very value of the
        // literal 1.234. Dividing by 1000 gives that; multiplying by 0.001 can be off in the last
        // bit.
        EXPECT_EQ(run_duration_secs(run), c.secs) << c.start << " .. " << c.end.value_or("-");
    }
}

TEST(RunKpis, EmptyListAndSingleFailedRun) {
    EXPECT_EQ(run_kpis({}, kT0Clock), RunKpis{});

    // A failed run's duration counts like any other, so one run sets both the mean and the p95.
    // The fields not set below must keep their defaults, because the whole struct is compared.
    const auto kpis = run_kpis({{"r1", "Failed", kT0, "2024-05-01T10:00:02.5Z"}}, kT0Clock + 1h);
    RunKpis expected;
    expected.total = 1;
    expected.failed = 1;
    expected.success_rate = 0;
    expected.mean_duration_secs = 2.5;
    expected.p95_duration_secs = 2.5;
    expected.failure_streak = 1;
    EXPECT_EQ(kpis, expected);
}

TEST(RunKpis, CountsRateAndMean) {
    // Statuses other than the three known ones count only towards the total.
    const std::vector<WorkflowRun> runs = {
        finished("Succeeded", 4), finished("Cancelled", 8), finished("Failed", 3),
        finished("failed", 1),    running("live"),
    };
    // One success in five runs makes 20 percent. The mean covers the four runs that have ended,
    // whatever their status: (4 + 8 + 3 + 1) / 4 = 4. The status match is case-sensitive, so
    // "failed" does not add to the one failure.
    const auto kpis = run_kpis(runs, kT0Clock + 2s);
    EXPECT_EQ(kpis.total, 5u);
    EXPECT_EQ(kpis.succeeded, 1u);
    EXPECT_EQ(kpis.failed, 1u);
    EXPECT_DOUBLE_EQ(kpis.success_rate, 20.0);
    EXPECT_EQ(kpis.mean_duration_secs, 4.0);
    EXPECT_EQ(kpis.p95_duration_secs, 8.0);
    EXPECT_TRUE(kpis.stuck.empty());  // 2 s running is under the 8 s of the p95
    EXPECT_EQ(kpis.failure_streak, 0u);
}

TEST(RunKpis, P95IsTheValueAtCeilOf95PercentOfTheSortedDurations) {
    struct Case {
        long from, to;
        double p95;
    };
    // The rank is the count times 0.95, rounded up, counted from 1. For 19 runs 18.05 becomes 19,
    // for 20 it is exactly 19, and for 21 19.95 becomes 20, so 20 is the smallest size here whose
    // p95 is not the longest duration.
    const Case cases[] = {{7, 7, 7}, {1, 19, 19}, {1, 20, 19}, {1, 21, 20}, {1, 100, 95}};
    for (const auto& c : cases) {
        const auto kpis = run_kpis(succeeded_with_durations(c.from, c.to), kT0Clock);
        EXPECT_EQ(kpis.p95_duration_secs, c.p95) << c.from << ".." << c.to;
    }
}

TEST(RunKpis, RunningRunsBeyondTheP95AreStuck) {
    // p95 of 1..20 s is 19 s.
    auto runs = succeeded_with_durations(1, 20);
    // Each insertion goes to the front, so the list ends up as young, unreadable, exact, over,
    // then the finished runs. That is why "exact" comes before "over" once both are stuck.
    runs.insert(runs.begin(), running("over", at(0)));
    runs.insert(runs.begin(), running("exact", at(1)));
    // A start that cannot be read gives no running time, so this run is never reported as stuck.
    runs.insert(runs.begin(), running("unreadable", "soon"));
    runs.insert(runs.begin(), running("young", at(10)));

    // At T0 + 20 s "exact" has run exactly the 19 s of the p95: not yet stuck.
    const auto now = kT0Clock + 20s;
    const auto kpis = run_kpis(runs, now);
    ASSERT_EQ(kpis.p95_duration_secs, 19.0);
    // The two numbers are the time the run has been going and the p95 it exceeded.
    EXPECT_EQ(kpis.stuck, (std::vector<StuckRun>{{"over", 20.0, 19.0}}));

    // One millisecond later it is, listed in run-list order.
    EXPECT_EQ(run_kpis(runs, now + 1ms).stuck,
              (std::vector<StuckRun>{{"exact", 19.001, 19.0}, {"over", 20.001, 19.0}}));
}

// The overview counts a workflow's stuck runs from its digest: the ones run_kpis counts at the
// moment the runs were read, to the millisecond.
TEST(RunKpis, TheDigestCountsTheStuckRunsOfItsRead) {
    auto runs = succeeded_with_durations(1, 20);
    runs.insert(runs.begin(), running("over", at(0)));
    runs.insert(runs.begin(), running("exact", at(1)));
    runs.insert(runs.begin(), running("unreadable", "soon"));
    runs.insert(runs.begin(), running("young", at(10)));
    // The moments lie on both sides of each threshold: at 20.000 s only "over" is past 19 s, at
    // 20.001 s "exact" joins it, and at 30 s "young", by then running for 20 s, makes three.
    for (const auto after : {20'000ms, 20'001ms, 21'000ms, 30'000ms}) {
        const auto digest = digest_runs(runs, kT0Clock + after);
        EXPECT_EQ(digest.stuck, run_kpis(runs, kT0Clock + after).stuck.size()) << after.count();
        EXPECT_EQ(digest.read_at, kT0Clock + after);
    }
    // Fixed counts back up the loop, which would also pass if both functions were wrong in the
    // same way.
    EXPECT_EQ(digest_runs(runs, kT0Clock + 20s).stuck, 1u);
    EXPECT_EQ(digest_runs(runs, kT0Clock + 21s).stuck, 2u);
    EXPECT_EQ(digest_runs({running("a"), running("b")}, kT0Clock + 24h).stuck, 0u);
}

TEST(RunKpis, NoDurationMeansNoP95AndNoStuckRun) {
    // Without a finished run there is no p95 to exceed, so even a day of running does not make a
    // run stuck.
    const auto kpis = run_kpis({running("a"), running("b")}, kT0Clock + 24h);
    EXPECT_EQ(kpis.total, 2u);
    EXPECT_EQ(kpis.p95_duration_secs, std::nullopt);
    EXPECT_EQ(kpis.mean_duration_secs, std::nullopt);
    EXPECT_TRUE(kpis.stuck.empty());
}

TEST(RunKpis, LastSuccessIsTheAgeOfTheNewestSuccessFromItsStart) {
    struct Case {
        std::chrono::nanoseconds age;
        std::optional<std::string> label;
    };
    // Units are rounded down and change exactly at 60 s, 3600 s and 86400 s: 59.9 s is still "just
    // now", and 53 hours make 2 days. Days are the largest unit, so 400 days stay days.
    const Case cases[] = {
        {-30s, "just now"},  // clock skew: a start in the future
        {0s, "just now"},   {59900ms, "just now"}, {60s, "1m ago"},
        {3599s, "59m ago"}, {3600s, "1h ago"},     {86399s, "23h ago"},
        {86400s, "1d ago"}, {53h, "2d ago"},       {400 * 24h, "400d ago"},
    };
    for (const auto& c : cases) {
        // The failure before it and its long duration do not matter.
        const std::vector<WorkflowRun> runs = {finished("Failed", 1),
                                               {"ok", "Succeeded", kT0, at(7200)},
                                               {"older", "Succeeded", "2024-04-01T00:00:00Z", {}}};
        // The newest success starts at T0 and ends two hours later. Measured from its end, the
        // ages up to two hours would all be "just now", so these rows show that the start counts.
        EXPECT_EQ(run_kpis(runs, kT0Clock + c.age).last_success, c.label) << c.age.count();
    }

    // Only the newest success counts, even when its start cannot be read.
    EXPECT_EQ(run_kpis({{"ok", "Succeeded", "n/a", {}}, {"older", "Succeeded", kT0, {}}}, kT0Clock)
                  .last_success,
              std::nullopt);
    EXPECT_EQ(run_kpis({finished("Failed", 1)}, kT0Clock).last_success, std::nullopt);
}

TEST(RunKpis, FailureStreakCountsOnlyTheHeadOfTheList) {
    struct Case {
        std::vector<const char*> statuses;
        std::uint64_t streak;
    };
    // Counting stops at the first status other than the exact "Failed". A Running run at the head
    // therefore hides the failures behind it, and one in the middle cuts the streak at 2.
    const Case cases[] = {
        {{"Failed", "Failed", "Running", "Failed"}, 2},
        {{"Running", "Failed", "Failed"}, 0},
        {{"Failed", "Failed", "Failed"}, 3},
        {{"failed", "Failed"}, 0},
        {{"Succeeded", "Failed"}, 0},
    };
    for (const auto& c : cases) {
        std::vector<WorkflowRun> runs;
        for (const char* status : c.statuses)
            runs.push_back({"r", status, kT0, std::nullopt});
        EXPECT_EQ(run_kpis(runs, kT0Clock).failure_streak, c.streak) << c.statuses.front();
    }
}

TEST(DetectRegression, LatestRateMoreThanTenPointsBelowTheMeanOfTheEarlierOnes) {
    struct Case {
        std::vector<std::optional<double>> rates;
        std::optional<Regression> expected;
    };
    // Missing rates are dropped first, and at least three must remain. For 100, 95, 86 the earlier
    // mean is 97.5 and the fall 11.5 points, so it is reported; with 90 at the end the fall is 7.5
    // and it is not. The fall from 100 to 50 is ignored because a single earlier rate is too
    // little to compare with.
    const Case cases[] = {
        {{100, 100, 90}, std::nullopt},  // exactly 10 points is not yet a fall
        {{90, 90, 79.9}, Regression{"orders", 79.9, 90}},
        {{100, 95, 86}, Regression{"orders", 86, 97.5}},
        {{100, 95, 90}, std::nullopt},
        {{100, 50}, std::nullopt},
        {{std::nullopt, 100, std::nullopt, 100, 80}, Regression{"orders", 80, 100}},
        {{std::nullopt, std::nullopt, 100, 50}, std::nullopt},  // two rates only
        {{50, 80, 100}, std::nullopt},                          // a rise
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        std::vector<HealthPoint> history;
        // Each timestamp is one second after the one before, as the size is read before the point
        // is added, so the last rate in a row is the latest.
        for (const auto& rate : c.rates)
            history.push_back({.ts = 1'714'557'600 + history.size(), .success_rate = rate});
        EXPECT_EQ(detect_regression("orders", history), c.expected) << c.rates.size();
    }
}

}  // namespace
}  // namespace zolm::services
