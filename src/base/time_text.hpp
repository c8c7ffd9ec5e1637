#pragma once
// The one family of age and clock labels the views show: ages in their largest whole unit, and
// instants split into local date and time by a LocalClock's zone.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.hpp"

namespace zolm {

// English three-letter month names, January first.
inline constexpr std::string_view kMonthAbbreviations[] = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The largest unit an age is shown in.
enum class AgeUnit { Minute, Hour, Day };

// An age in its largest whole unit, up to `largest`: "{}s" below a minute, "{}m" below an hour,
// "{}h" below a day, else "{}d" (each cut toward zero); a negative age is "0s".
std::string age_count(std::int64_t age_secs, AgeUnit largest = AgeUnit::Day);

// "just now" below a minute (a negative age too: a time in the future), else age_count and " ago":
// "{}m ago", "{}h ago", "{}d ago".
std::string age_label(std::int64_t age_secs);

// An instant in local time by the clock's zone, and whether its local date is the clock's today
// (each day's date by the offset in force on it, so a zone change between them is allowed for).
struct LocalTime {
    std::chrono::year_month_day date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool today = false;
};
LocalTime local_time(std::int64_t utc_secs, const LocalClock& clock);

}  // namespace zolm
