/*
 * Turns the panel's stored values into what it shows: look-ups by app name, totals, and short
 * texts for failures, rates, ages and actions. Nothing here keeps state between calls or writes a
 * signal. The look-ups return references into the list they are given, so that list must outlive
 * the result. One form of the age label reads the clock and passes it to the other, which does all
 * the work.
 */
#include "features/functions/functions_state.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/clock.hpp"
#include "base/time_text.hpp"
#include "base/utf8.hpp"
#include "services/rfc3339.hpp"

namespace zolm::features {

namespace {

template <class Record>
const std::vector<Record>& entry_of(
    const std::vector<std::pair<std::string, std::vector<Record>>>& list, std::string_view app) {
    // Static, so the reference returned on a miss stays valid after the call.
    static const std::vector<Record> kNone;
    for (const auto& [name, records] : list) {
        if (name == app) return records;
    }
    return kNone;
}

}  // namespace

const std::vector<records::FunctionDetail>& functions_of(const AppFunctions& list,
                                                         std::string_view app) {
    return entry_of(list, app);
}

const std::vector<records::FunctionMetrics>& metrics_of(const AppMetrics& list,
                                                        std::string_view app) {
    return entry_of(list, app);
}

std::string metrics_failed_line(const MetricsFailures& failed) {
    // Each distinct reason once, in the order it first came, with the apps it stopped.
    std::vector<std::pair<std::string_view, std::vector<std::string_view>>> groups;
    for (const auto& [app, why] : failed) {
        // The groups hold views into `failed`, and a linear search keeps them in first-seen order.
        // With a failing for x, b for y and c for x, the line ends in "a, c: x; b: y".
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == why; });
        // Growing the vector can invalidate the old iterator, so the one `insert` returns takes
        // its place for the push below.
        if (group == groups.end()) group = groups.insert(groups.end(), {why, {}});
        group->second.push_back(app);
    }
    std::vector<std::string> parts;
    for (const auto& [why, apps] : groups)
        parts.push_back(fmt::format("{}: {}", fmt::join(apps, ", "), why));
    if (parts.empty()) return {};
    return fmt::format("Metrics could not be read for {}", fmt::join(parts, "; "));
}

MetricsSummary summarize_metrics(const std::vector<records::FunctionMetrics>& metrics) {
    MetricsSummary summary;
    for (const auto& m : metrics) {
        summary.success += m.success;
        summary.errors += m.errors;
    }
    summary.total = summary.success + summary.errors;
    return summary;
}

std::string success_rate_label(const MetricsSummary& summary) {
    // Without this, zero runs would divide 0.0 by 0.0 and print a NaN.
    if (summary.total == 0) return "N/A";
    const double rate =
        static_cast<double>(summary.success) / static_cast<double>(summary.total) * 100.0;
    return fmt::format("{:.1f}%", rate);
}

std::string relative_age(std::string_view text, std::int64_t now_utc_secs) {
    if (text.empty()) return "—";
    const auto time = services::parse_rfc3339(text);
    if (!time) {
        constexpr std::size_t kCut = 19;
        if (text.size() <= kCut) return std::string(text);
        if (!is_character_start(text, kCut)) return std::string(text);
        return std::string(text.substr(0, kCut));
    }
    // Whole seconds, cut toward zero: a fraction past the stamp's second shortens a positive age.
    std::int64_t age = now_utc_secs - time->utc_secs;
    // With now at 100 and a stamp of 40.5, the difference 60 becomes 59, so the label is "0m ago"
    // and not "1m ago".
    if (age > 0 && time->nanos > 0) --age;
    // Minutes even under one ("0m ago"); a time ahead of the clock is no age at all.
    constexpr std::int64_t kHour = 3600;
    // The clamp matters for stamps ahead of the clock: -90 / 60 would print "-1m ago". At 3599
    // seconds this gives "59m ago"; from 3600 on `age_count` words it.
    if (age < kHour) return fmt::format("{}m ago", std::max<std::int64_t>(age, 0) / 60);
    return age_count(age) + " ago";
}

std::string relative_age(std::string_view text) {
    return relative_age(text, static_cast<std::int64_t>(unix_seconds_now()));
}

std::string_view action_label(azure::FunctionAppAction action) {
    switch (action) {
        case azure::FunctionAppAction::Start:
            return "Start";
        case azure::FunctionAppAction::Stop:
            return "Stop";
        case azure::FunctionAppAction::Restart:
            return "Restart";
        case azure::FunctionAppAction::SyncTriggers:
            return "Sync triggers";
    }
    // Reached only by a value outside the enumerators.
    return "Action";
}

}  // namespace zolm::features
