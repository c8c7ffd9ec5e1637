#include "base/time_text.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zolm {
namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86'400;

TEST(AgeLabels, EveryFormAtItsBounds) {
    const struct {
        std::int64_t age;
        const char* label;
        const char* count;
        const char* up_to_minutes;
        const char* up_to_hours;
    } cases[] = {
        {-90, "just now", "0s", "0s", "0s"},  // a time in the future
        {0, "just now", "0s", "0s", "0s"},
        {59, "just now", "59s", "59s", "59s"},
        {kMinute, "1m ago", "1m", "1m", "1m"},
        {kHour - 1, "59m ago", "59m", "59m", "59m"},
        {kHour, "1h ago", "1h", "60m", "1h"},
        {kDay - 1, "23h ago", "23h", "1439m", "23h"},
        {kDay, "1d ago", "1d", "1440m", "24h"},
        {3 * kDay + 5 * kHour, "3d ago", "3d", "4620m", "77h"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(age_label(c.age), c.label) << c.age;
        EXPECT_EQ(age_count(c.age), c.count) << c.age;
        EXPECT_EQ(age_count(c.age, AgeUnit::Minute), c.up_to_minutes) << c.age;
        EXPECT_EQ(age_count(c.age, AgeUnit::Hour), c.up_to_hours) << c.age;
    }
}

// 2024-03-31T12:00:00Z.
constexpr std::int64_t kNow = 1'711'886'400;

TEST(LocalTimes, DateTimeAndTodayByTheOffsetInForce) {
    // One hour east of UTC until 2024-03-31T01:00:00Z, two hours east from then on.
    constexpr std::int64_t kSwitch = kNow - 11 * kHour;
    const LocalClock clock{kNow, [](std::int64_t at) { return at < kSwitch ? kHour : 2 * kHour; }};
    const struct {
        std::int64_t at;
        unsigned month, day;
        int hour, minute, second;
        bool today;
    } cases[] = {
        {kNow, 3, 31, 14, 0, 0, true},
        {kSwitch - 1, 3, 31, 1, 59, 59, true},              // before the change, +1
        {kSwitch, 3, 31, 3, 0, 0, true},                    // after it, +2
        {kNow - 13 * kHour - 1, 3, 30, 23, 59, 59, false},  // yesterday, at +1
        {kNow + 10 * kHour - 1, 3, 31, 23, 59, 59, true},
        {kNow + 10 * kHour, 4, 1, 0, 0, 0, false},  // tomorrow
        {-1, 1, 1, 0, 59, 59, false},               // before 1970, still a calendar day
    };
    for (const auto& c : cases) {
        const LocalTime t = local_time(c.at, clock);
        EXPECT_EQ(static_cast<unsigned>(t.date.month()), c.month) << c.at;
        EXPECT_EQ(static_cast<unsigned>(t.date.day()), c.day) << c.at;
        EXPECT_EQ(t.hour, c.hour) << c.at;
        EXPECT_EQ(t.minute, c.minute) << c.at;
        EXPECT_EQ(t.second, c.second) << c.at;
        EXPECT_EQ(t.today, c.today) << c.at;
    }
}

}  // namespace
}  // namespace zolm
