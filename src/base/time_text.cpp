#include "base/time_text.hpp"

namespace zolm {

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86'400;

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

}  // namespace

std::string age_count(std::int64_t age_secs, AgeUnit largest) {
    const std::int64_t age = age_secs < 0 ? 0 : age_secs;
    if (age < kMinute) return std::to_string(age) + "s";
    if (age < kHour || largest == AgeUnit::Minute) return std::to_string(age / kMinute) + "m";
    if (age < kDay || largest == AgeUnit::Hour) return std::to_string(age / kHour) + "h";
    return std::to_string(age / kDay) + "d";
}

std::string age_label(std::int64_t age_secs) {
    if (age_secs < kMinute) return "just now";
    return age_count(age_secs) + " ago";
}

LocalTime local_time(std::int64_t utc_secs, const LocalClock& clock) {
    const std::int64_t local = utc_secs + clock.offset_at(utc_secs);
    const std::int64_t day = floor_div(local, kDay);
    const std::int64_t today = floor_div(clock.now + clock.offset_at(clock.now), kDay);
    const std::int64_t of_day = local - day * kDay;
    return LocalTime{
        std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{day}}},
        static_cast<int>(of_day / kHour),
        static_cast<int>(of_day % kHour / kMinute),
        static_cast<int>(of_day % kMinute),
        day == today,
    };
}

}  // namespace zolm
