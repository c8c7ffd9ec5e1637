/*
 * Reduces a workflow's runs to figures by turning each time text into an Instant and subtracting
 * instants in whole milliseconds or seconds. run_kpis parses the starts once, derives the
 * durations from them, takes their 95th percentile as the threshold for stuck runs, and reads
 * streak and last success from the same list, which must be newest first. detect_regression stands
 * apart and compares a chain's stored success rates. A time that does not parse gives no value
 * rather than an error.
 */
#include "services/kpi.hpp"

#include <algorithm>

#include "base/time_text.hpp"
#include "services/rfc3339.hpp"

namespace zolm::services {

namespace {

constexpr std::int64_t kNanosPerSec = 1'000'000'000;
constexpr std::int64_t kNanosPerMilli = 1'000'000;

// An instant as whole seconds since 1970 and the nanoseconds past them (0 to 999,999,999). Run
// times may name any year from 0 to 9999, which nanoseconds in 64 bits cannot span.
struct Instant {
    std::int64_t secs = 0;
    std::int64_t nanos = 0;
};

Instant from_clock(KpiClock::time_point now) {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch());
    // Rounding down, not towards zero, keeps the remainder within 0 to 999,999,999 before 1970
    // too: -0.5 s becomes secs -1 and nanos 500,000,000.
    const auto secs = std::chrono::floor<std::chrono::seconds>(since);
    return {secs.count(), (since - secs).count()};
}

// The instant of an RFC 3339 date-time; none when the text does not read as one.
std::optional<Instant> parse_instant(std::string_view text) {
    const auto time = parse_rfc3339(text);
    if (!time) return std::nullopt;
    return Instant{time->utc_secs, time->nanos};
}

// later - earlier in whole `unit_nanos`, truncated towards zero (unit divides one second).
std::int64_t truncated_difference(const Instant& later, const Instant& earlier,
                                  std::int64_t unit_nanos) {
    std::int64_t secs = later.secs - earlier.secs;
    std::int64_t nanos = later.nanos - earlier.nanos;
    // Give both parts one sign, so truncating the nanoseconds truncates the whole.
    if (secs > 0 && nanos < 0) {
        // 5.2 s minus 3.9 s arrives as 2 s and -700 ms and leaves as 1 s and 300 ms; in whole
        // seconds that gives 1, where the unadjusted parts would give 2.
        --secs;
        nanos += kNanosPerSec;
    } else if (secs < 0 && nanos > 0) {
        ++secs;
        nanos -= kNanosPerSec;
    }
    // With a unit of one millisecond, 1 s and 300,000,000 ns give 1 * 1000 + 300 = 1300.
    return secs * (kNanosPerSec / unit_nanos) + nanos / unit_nanos;
}

double seconds_between(const Instant& later, const Instant& earlier) {
    return static_cast<double>(truncated_difference(later, earlier, kNanosPerMilli)) / 1000.0;
}

// `start_of(i)` is the start of runs[i] as an instant, none when it does not read.
template <class StartOf>
std::vector<StuckRun> stuck_runs_at(const std::vector<azure::WorkflowRun>& runs,
                                    const StartOf& start_of, const Instant& now, double p95_secs) {
    std::vector<StuckRun> stuck;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].status != "Running") continue;
        const std::optional<Instant> start = start_of(i);
        if (!start) continue;
        const double elapsed = seconds_between(now, *start);
        // A run exactly at the threshold is not stuck yet.
        if (elapsed > p95_secs) stuck.push_back({runs[i].name, elapsed, p95_secs});
    }
    return stuck;
}

// Takes the start already parsed, so run_kpis can share it with its other figures.
std::optional<double> duration_from(const std::optional<Instant>& start,
                                    const std::optional<std::string>& end_time) {
    if (!start || !end_time) return std::nullopt;
    const auto end = parse_instant(*end_time);
    if (!end) return std::nullopt;
    return seconds_between(*end, *start);
}

}  // namespace

std::optional<double> run_duration_secs(const azure::WorkflowRun& run) {
    return duration_from(parse_instant(run.start_time), run.end_time);
}

std::vector<StuckRun> find_stuck_runs(const std::vector<azure::WorkflowRun>& runs,
                                      KpiClock::time_point now, double p95_secs) {
    return stuck_runs_at(
        runs, [&runs](std::size_t i) { return parse_instant(runs[i].start_time); }, from_clock(now),
        p95_secs);
}

std::optional<double> p95_duration_secs(std::vector<double> durations) {
    if (durations.empty()) return std::nullopt;
    // Position ceil(0.95 n), 1-based, in whole numbers so no rounding can move it.
    const std::size_t n = durations.size();
    // The + 99 rounds the division up and the - 1 makes the position 0-based: 20 durations give
    // 1999 / 100 - 1 = 18, 21 give 19, and a single one gives 0.
    const std::size_t index = (95 * n + 99) / 100 - 1;
    // Puts only the wanted element in its sorted place, without a full sort; the parameter is a
    // copy, so the caller's order stays.
    std::nth_element(durations.begin(), durations.begin() + static_cast<std::ptrdiff_t>(index),
                     durations.end());
    return durations[index];
}

RunKpis run_kpis(const std::vector<azure::WorkflowRun>& runs, KpiClock::time_point now) {
    RunKpis kpis;
    if (runs.empty()) return kpis;
    const Instant at = from_clock(now);

    kpis.total = runs.size();
    // Each start is read once here; the stuck runs and the last success reuse it.
    std::vector<std::optional<Instant>> starts;
    starts.reserve(runs.size());
    std::vector<double> durations;
    durations.reserve(runs.size());
    for (const auto& run : runs) {
        if (run.status == "Succeeded") ++kpis.succeeded;
        if (run.status == "Failed") ++kpis.failed;
        // An unreadable start is stored as an empty entry, so that starts[i] keeps belonging to
        // runs[i].
        starts.push_back(parse_instant(run.start_time));
        if (const auto duration = duration_from(starts.back(), run.end_time)) {
            durations.push_back(*duration);
        }
    }

    // Without one finished, readable run there is no threshold, so no run is called stuck however
    // long it has been running.
    if (!durations.empty()) {
        double sum = 0;
        for (const double duration : durations)
            sum += duration;
        kpis.mean_duration_secs = sum / static_cast<double>(durations.size());
        // The mean comes first because the move gives the durations away.
        kpis.p95_duration_secs = p95_duration_secs(std::move(durations));
        kpis.stuck = stuck_runs_at(
            runs, [&starts](std::size_t i) { return starts[i]; }, at, *kpis.p95_duration_secs);
    }

    // Runs of every status count in the divisor: 8 successes, 1 failure and 1 run still running
    // give 80.
    kpis.success_rate =
        static_cast<double>(kpis.succeeded) / static_cast<double>(kpis.total) * 100.0;

    for (const auto& run : runs) {
        // Any other status ends the streak, so a running run at the head gives 0.
        if (run.status != "Failed") break;
        ++kpis.failure_streak;
    }

    const auto success = std::find_if(runs.begin(), runs.end(), [](const azure::WorkflowRun& run) {
        return run.status == "Succeeded";
    });
    if (success != runs.end()) {
        // When the newest success has no readable start, last_success stays empty; older successes
        // are not tried.
        if (const auto& start = starts[static_cast<std::size_t>(success - runs.begin())]) {
            kpis.last_success = age_label(truncated_difference(at, *start, kNanosPerSec));
        }
    }
    return kpis;
}

RunKpis run_kpis(const std::vector<azure::WorkflowRun>& runs) {
    return run_kpis(runs, KpiClock::now());
}

std::optional<Regression> detect_regression(std::string_view chain,
                                            const std::vector<records::HealthPoint>& history) {
    std::vector<double> rates;
    for (const auto& point : history) {
        // Samples without a rate are left out and do not count towards the three that are needed.
        if (point.success_rate) rates.push_back(*point.success_rate);
    }
    if (rates.size() < 3) return std::nullopt;
    const double latest = rates.back();
    double sum = 0;
    for (std::size_t i = 0; i + 1 < rates.size(); ++i)
        sum += rates[i];
    const double mean = sum / static_cast<double>(rates.size() - 1);
    // Rates 100, 90, 95 and then 80 have an earlier mean of 95, 15 above the latest, which is a
    // regression; a latest rate of 85 lies exactly 10 below and is not.
    if (mean - latest > 10.0) return Regression{std::string(chain), latest, mean};
    return std::nullopt;
}

}  // namespace zolm::services
