#include "services/kpi.hpp"

#include <algorithm>

#include <fmt/format.h>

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
    const auto secs = std::chrono::floor<std::chrono::seconds>(since);
    return {secs.count(), (since - secs).count()};
}

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<int> digits(std::size_t count) {
        if (text_.size() - pos_ < count) return std::nullopt;
        int value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text_[pos_ + i];
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        pos_ += count;
        return value;
    }

    bool take(char expected) {
        if (pos_ < text_.size() && text_[pos_] == expected) {
            ++pos_;
            return true;
        }
        return false;
    }

    bool take_any(std::string_view choices) {
        if (pos_ < text_.size() && choices.find(text_[pos_]) != std::string_view::npos) {
            ++pos_;
            return true;
        }
        return false;
    }

    // Any number of digits as nanoseconds: the first nine count, the rest only have to be digits.
    std::optional<std::int64_t> fraction() {
        const std::size_t start = pos_;
        std::int64_t nanos = 0;
        std::int64_t scale = kNanosPerSec;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            if (scale > 1) {
                scale /= 10;
                nanos += (text_[pos_] - '0') * scale;
            }
            ++pos_;
        }
        if (pos_ == start) return std::nullopt;
        return nanos;
    }

    bool at_end() const { return pos_ == text_.size(); }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Seconds since 1970 of a calendar date and time already checked to exist.
std::int64_t epoch_secs(int year, int month, int day, int hour, int minute, int second) {
    const std::chrono::year_month_day date{std::chrono::year{year},
                                           std::chrono::month{static_cast<unsigned>(month)},
                                           std::chrono::day{static_cast<unsigned>(day)}};
    const std::int64_t days = std::chrono::sys_days(date).time_since_epoch().count();
    return days * 86'400 + hour * 3600 + minute * 60 + second;
}

bool real_date(int year, int month, int day) {
    return std::chrono::year_month_day{std::chrono::year{year},
                                       std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}}
        .ok();
}

// The value of the `count` characters at `at` when all are digits, else -1.
int digits_at(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9) return -1;
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
}

// The form Azure writes, "YYYY-MM-DDThh:mm:ss.fffffffZ", read by position without the general
// reader's bookkeeping. None for anything else, including a time that does not exist; the
// general reader then decides.
std::optional<Instant> parse_azure_form(std::string_view text) {
    if (text.size() != 28 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != '.' || text[27] != 'Z') {
        return std::nullopt;
    }
    const int year = digits_at(text, 0, 4), month = digits_at(text, 5, 2);
    const int day = digits_at(text, 8, 2), hour = digits_at(text, 11, 2);
    const int minute = digits_at(text, 14, 2), second = digits_at(text, 17, 2);
    const int fraction = digits_at(text, 20, 7);
    if ((year | month | day | hour | minute | second | fraction) < 0) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 60 || !real_date(year, month, day)) {
        return std::nullopt;
    }
    return Instant{epoch_secs(year, month, day, hour, minute, second),
                   std::int64_t{fraction} * 100};
}

// "YYYY-MM-DD" "T"|"t"|" " "hh:mm:ss" [".fraction"] ("Z" | "+hh:mm" | "-hh:mm").
std::optional<Instant> parse_rfc3339(std::string_view text) {
    if (const auto fixed = parse_azure_form(text)) return fixed;
    Reader in(text);
    const auto year = in.digits(4);
    if (!year || !in.take('-')) return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.take('-')) return std::nullopt;
    const auto day = in.digits(2);
    if (!day || !in.take_any("Tt ")) return std::nullopt;
    const auto hour = in.digits(2);
    if (!hour || !in.take(':')) return std::nullopt;
    const auto minute = in.digits(2);
    if (!minute || !in.take(':')) return std::nullopt;
    const auto second = in.digits(2);
    if (!second) return std::nullopt;
    std::int64_t nanos = 0;
    if (in.take('.')) {
        const auto fraction = in.fraction();
        if (!fraction) return std::nullopt;
        nanos = *fraction;
    }
    std::int64_t offset_secs = 0;
    if (!in.take_any("Zz")) {
        const bool east = in.take('+');
        if (!east && !in.take('-')) return std::nullopt;
        const auto offset_hours = in.digits(2);
        if (!offset_hours || !in.take(':')) return std::nullopt;
        const auto offset_minutes = in.digits(2);
        if (!offset_minutes || *offset_hours > 23 || *offset_minutes > 59) return std::nullopt;
        offset_secs = (*offset_hours * 3600 + *offset_minutes * 60) * (east ? 1 : -1);
    }
    if (!in.at_end()) return std::nullopt;
    // Second 60 is a leap second; it counts on into the next minute.
    if (*hour > 23 || *minute > 59 || *second > 60) return std::nullopt;

    if (!real_date(*year, *month, *day)) return std::nullopt;
    return Instant{epoch_secs(*year, *month, *day, *hour, *minute, *second) - offset_secs, nanos};
}

// later - earlier in whole `unit_nanos`, truncated towards zero (unit divides one second).
std::int64_t truncated_difference(const Instant& later, const Instant& earlier,
                                  std::int64_t unit_nanos) {
    std::int64_t secs = later.secs - earlier.secs;
    std::int64_t nanos = later.nanos - earlier.nanos;
    // Give both parts one sign, so truncating the nanoseconds truncates the whole.
    if (secs > 0 && nanos < 0) {
        --secs;
        nanos += kNanosPerSec;
    } else if (secs < 0 && nanos > 0) {
        ++secs;
        nanos -= kNanosPerSec;
    }
    return secs * (kNanosPerSec / unit_nanos) + nanos / unit_nanos;
}

double seconds_between(const Instant& later, const Instant& earlier) {
    return static_cast<double>(truncated_difference(later, earlier, kNanosPerMilli)) / 1000.0;
}

std::string age_label(std::int64_t age_secs) {
    if (age_secs < 60) return "just now";
    if (age_secs < 3600) return fmt::format("{}m ago", age_secs / 60);
    if (age_secs < 86'400) return fmt::format("{}h ago", age_secs / 3600);
    return fmt::format("{}d ago", age_secs / 86'400);
}

// `start_of(i)` is the start of runs[i] as an instant, none when it does not read.
template <class StartOf>
std::vector<StuckRun> stuck_runs_at(const std::vector<azure::WorkflowRun>& runs,
                                    const StartOf& start_of, const Instant& now,
                                    double p95_secs) {
    std::vector<StuckRun> stuck;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].status != "Running") continue;
        const std::optional<Instant> start = start_of(i);
        if (!start) continue;
        const double elapsed = seconds_between(now, *start);
        if (elapsed > p95_secs) stuck.push_back({runs[i].name, elapsed, p95_secs});
    }
    return stuck;
}

std::optional<double> duration_from(const std::optional<Instant>& start,
                                    const std::optional<std::string>& end_time) {
    if (!start || !end_time) return std::nullopt;
    const auto end = parse_rfc3339(*end_time);
    if (!end) return std::nullopt;
    return seconds_between(*end, *start);
}

}  // namespace

std::optional<double> run_duration_secs(const azure::WorkflowRun& run) {
    return duration_from(parse_rfc3339(run.start_time), run.end_time);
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
        starts.push_back(parse_rfc3339(run.start_time));
        if (const auto duration = duration_from(starts.back(), run.end_time)) {
            durations.push_back(*duration);
        }
    }

    if (!durations.empty()) {
        double sum = 0;
        for (const double duration : durations)
            sum += duration;
        kpis.mean_duration_secs = sum / static_cast<double>(durations.size());
        // Position ceil(0.95 n), 1-based, in whole numbers so no rounding can move it.
        const std::size_t n = durations.size();
        const std::size_t index = (95 * n + 99) / 100 - 1;
        std::nth_element(durations.begin(), durations.begin() + static_cast<std::ptrdiff_t>(index),
                         durations.end());
        kpis.p95_duration_secs = durations[index];
        kpis.stuck = stuck_runs_at(
            runs, [&starts](std::size_t i) { return starts[i]; }, at, *kpis.p95_duration_secs);
    }

    kpis.success_rate =
        static_cast<double>(kpis.succeeded) / static_cast<double>(kpis.total) * 100.0;

    for (const auto& run : runs) {
        if (run.status != "Failed") break;
        ++kpis.failure_streak;
    }

    const auto success = std::find_if(runs.begin(), runs.end(), [](const azure::WorkflowRun& run) {
        return run.status == "Succeeded";
    });
    if (success != runs.end()) {
        if (const auto& start = starts[static_cast<std::size_t>(success - runs.begin())]) {
            kpis.last_success = age_label(truncated_difference(at, *start, kNanosPerSec));
        }
    }
    return kpis;
}

RunKpis run_kpis(const std::vector<azure::WorkflowRun>& runs) {
    return run_kpis(runs, KpiClock::now());
}

std::vector<StuckRun> find_stuck_runs(const std::vector<azure::WorkflowRun>& runs,
                                      KpiClock::time_point now, double p95_secs) {
    return stuck_runs_at(
        runs, [&runs](std::size_t i) { return parse_rfc3339(runs[i].start_time); },
        from_clock(now), p95_secs);
}

std::optional<Regression> detect_regression(std::string_view chain,
                                            const std::vector<records::HealthPoint>& history) {
    std::vector<double> rates;
    for (const auto& point : history) {
        if (point.success_rate) rates.push_back(*point.success_rate);
    }
    if (rates.size() < 3) return std::nullopt;
    const double latest = rates.back();
    double sum = 0;
    for (std::size_t i = 0; i + 1 < rates.size(); ++i)
        sum += rates[i];
    const double mean = sum / static_cast<double>(rates.size() - 1);
    if (mean - latest >= 10.0) return Regression{std::string(chain), latest, mean};
    return std::nullopt;
}

}  // namespace zolm::services
