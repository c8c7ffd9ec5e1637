#include "features/common/time_labels.hpp"

#include <chrono>
#include <cmath>

#include <fmt/format.h>

#include "base/clock.hpp"
#include "base/time_text.hpp"
#include "services/rfc3339.hpp"

namespace zolm::features {

namespace {

// "%b %d" of the calendar day `local_secs` falls on.
std::string month_day(std::int64_t local_secs) {
    const std::chrono::sys_days day{std::chrono::floor<std::chrono::days>(
        std::chrono::sys_seconds{std::chrono::seconds{local_secs}})};
    const std::chrono::year_month_day date{day};
    return fmt::format("{} {:02}", kMonthAbbreviations[static_cast<unsigned>(date.month()) - 1],
                       static_cast<unsigned>(date.day()));
}

// What a stamp that did not read shows: the time part when its first "T" separates a date from a
// time, else the text itself. A "T" that follows no digit belongs to a word ("GMT", "Tue"), and a
// label is never empty.
std::string_view time_part(std::string_view text) {
    const auto t = text.find('T');
    if (t == std::string_view::npos || t == 0 || text[t - 1] < '0' || text[t - 1] > '9') {
        return text;
    }
    std::string_view rest = text.substr(t + 1);
    rest = rest.substr(0, rest.find('T'));
    rest = rest.substr(0, rest.find('.'));
    return rest.empty() ? text : rest;
}

}  // namespace

std::string relative_time_label(std::string_view text, std::int64_t now_utc_secs) {
    if (text.empty()) return "—";
    auto time = services::parse_rfc3339(text);
    if (!time) time = services::parse_rfc1123(text);
    if (!time) return std::string(time_part(text));
    // Whole seconds, truncated toward zero: a fraction of a second past the stamp's second takes
    // one second off a positive age and leaves the rest as they are.
    std::int64_t age = now_utc_secs - time->utc_secs;
    if (age > 0 && time->nanos > 0) --age;
    if (age < 604'800) return age_label(age);
    return month_day(time->utc_secs + time->offset_secs);
}

std::string relative_time_label(std::string_view text) {
    return relative_time_label(text, static_cast<std::int64_t>(unix_seconds_now()));
}

std::string duration_label(double seconds) {
    if (seconds < 1) return fmt::format("{:.0f}ms", seconds * 1000);
    if (seconds < 60) return fmt::format("{:.1f}s", seconds);
    if (seconds < 3600) return fmt::format("{:.1f}m", seconds / 60);
    return fmt::format("{:.1f}h", seconds / 3600);
}

}  // namespace zolm::features
