// The chain views' time and duration labels, and the shared click handlers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "features/common/click_handlers.hpp"
#include "features/common/time_labels.hpp"
#include "services/rfc3339.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

// 2024-05-08T12:00:00Z
constexpr std::int64_t kNow = 1'715'169'600;

TEST(RelativeTimeLabel, AgesAtTheirExactThresholds) {
    const struct {
        const char* stamp;
        const char* label;
    } cases[] = {
        {"", "—"},
        {"2024-05-08T12:00:00Z", "just now"},
        {"2024-05-08T12:05:00Z", "just now"},        // the future
        {"2024-05-08T11:59:01Z", "just now"},        // 59 s
        {"2024-05-08T11:59:00Z", "1m ago"},          // 60 s
        {"2024-05-08T11:59:00.5Z", "just now"},      // 59.5 s, truncated
        {"2024-05-08T11:00:01Z", "59m ago"},         // 3599 s
        {"2024-05-08T11:00:00Z", "1h ago"},          // 3600 s
        {"2024-05-07T12:00:01Z", "23h ago"},         // 86399 s
        {"2024-05-07T12:00:00Z", "1d ago"},          // 86400 s
        {"2024-05-01T12:00:01Z", "6d ago"},          // 604799 s
        {"2024-05-01T12:00:00Z", "May 01"},          // 604800 s: the date
        {"2024-05-01T14:00:00+02:00", "May 01"},     // the same instant in its own offset
        {"2024-04-30T23:30:00-05:00", "Apr 30"},     // May 1 in UTC, its own date shown
        {"2023-12-31T23:59:59.1234567Z", "Dec 31"},  // Azure's fixed-width form
        {"2024-05-08 11:00:00z", "1h ago"},          // blank separator, lower-case zone
        // RFC 1123, as the broker writes a message's enqueue time.
        {"Wed, 08 May 2024 11:59:00 GMT", "1m ago"},
        {"Wed, 01 May 2024 12:00:01 GMT", "6d ago"},
        {"Wed, 01 May 2024 12:00:00 GMT", "May 01"},
        {"Wed, 1 May 2024 14:00:00 +0200", "May 01"},  // one-digit day, its own offset
        {"Tue, 30 Apr 2024 23:30 -0500", "Apr 30"},    // no seconds
        {"08 May 2024 11:00:00 UTC", "1h ago"},        // no day name
        {"Wed, 08 May 2024 11:00:00 UT", "1h ago"},
        // Stamps that do not read: the time part after a date, else the text itself.
        {"2024-05-01T10:20:30.1234567", "10:20:30"},                         // no offset
        {"2024-13-01T10:20:30Z", "10:20:30Z"},                               // no such month
        {"2024-05-01T.5", "2024-05-01T.5"},                                  // an empty time part
        {"Wed, 31 Apr 2024 10:00:00 GMT", "Wed, 31 Apr 2024 10:00:00 GMT"},  // no such day
        {"Wed, 08 May 2024 11:00:00 PST", "Wed, 08 May 2024 11:00:00 PST"},  // unknown zone
        {"Wed, 08 May 2024 11:00:00", "Wed, 08 May 2024 11:00:00"},          // no zone
        {"08 May 24 11:00:00 GMT", "08 May 24 11:00:00 GMT"},                // two-digit year
        {"xT10:20T30", "xT10:20T30"},  // the first T follows no date
        {"Tuesday", "Tuesday"},
        {"no time here", "no time here"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(relative_time_label(c.stamp, kNow), c.label);
    }
}

TEST(DurationLabel, FourFormsAndTheirBounds) {
    const struct {
        double seconds;
        const char* label;
    } cases[] = {
        {0.35, "350ms"},   {0.9996, "1000ms"}, {-2.5, "-2500ms"}, {1.0, "1.0s"},
        {12.34, "12.3s"},  {59.96, "60.0s"},   {60.0, "1.0m"},    {150.0, "2.5m"},
        {3599.0, "60.0m"}, {3600.0, "1.0h"},   {4320.0, "1.2h"},  {0.0, "0ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(duration_label(c.seconds), c.label);
    }
    EXPECT_EQ(duration_label(std::numeric_limits<double>::quiet_NaN()), "nanh");
}

TEST(Rfc3339, KeepsTheInstantAndTheOffset) {
    const auto plus = services::parse_rfc3339("2024-05-01T14:00:00.25+02:00");
    ASSERT_TRUE(plus);
    EXPECT_EQ(*plus, (services::Rfc3339Time{1'714'564'800, 250'000'000, 7200}));
    EXPECT_EQ(services::parse_rfc3339("2024-05-01T12:00:00Z")->utc_secs, 1'714'564'800);
    for (const char* bad : {"", "2024-05-01", "2024-02-30T00:00:00Z", "2024-05-01T12:00:00",
                            "2024-05-01T12:00:00+2:00", "2024-05-01T24:00:00Z"}) {
        EXPECT_FALSE(services::parse_rfc3339(bad)) << bad;
    }
}

TEST(Rfc1123, KeepsTheInstantAndTheOffset) {
    const struct {
        const char* text;
        services::Rfc3339Time time;
    } cases[] = {
        {"Wed, 01 May 2024 12:00:00 GMT", {1'714'564'800, 0, 0}},
        {"Wed,  1 May 2024 14:00:00 +0200", {1'714'564'800, 0, 7200}},
        {"1 May 2024 06:30 -0530", {1'714'564'800, 0, -19'800}},
        {"Thu, 29 Feb 2024 00:00:00 UTC", {1'709'164'800, 0, 0}},
        {"Wed, 31 Dec 2025 23:59:60 GMT", {1'767'225'600, 0, 0}},  // a leap second
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(services::parse_rfc1123(c.text), c.time);
    }
    for (const char* bad :
         {"", "GMT", "Wed 01 May 2024 12:00:00 GMT", "Xyz, 01 May 2024 12:00:00 GMT",
          "01 may 2024 12:00:00 GMT", "29 Feb 2023 12:00:00 GMT", "01 May 2024 24:00:00 GMT",
          "01 May 2024 12:00:00 +02:00", "01 May 2024 12:00:00 +2400", "01 May 2024 12:00:00 GMT ",
          "001 May 2024 12:00:00 GMT", "2024-05-01T12:00:00Z"}) {
        EXPECT_FALSE(services::parse_rfc1123(bad)) << bad;
    }
}

// A card inside a backdrop, as a dialog draws it.
struct DialogProps {
    int* backdrop_clicks;
    bool operator==(const DialogProps&) const = default;
};
ui::Node Dialog(const DialogProps& props) {
    return ui::el("div")
        .cls("modal-backdrop")
        .on_click([n = props.backdrop_clicks](const ui::Event&) { ++*n; })(
            ui::el("div").cls("modal-card").on_click(stop_propagation_handler())(ui::text("card")));
}

TEST(ClickHandlers, StopPropagationKeepsTheCardsClicksFromTheBackdrop) {
    int backdrop_clicks = 0;
    ui::testing::TestHost host(
        [&] { return ui::component(Dialog, DialogProps{&backdrop_clicks}); });
    host.click(host.dom().by_class("modal-card").at(0));
    EXPECT_EQ(backdrop_clicks, 0);
    host.click(host.dom().by_class("modal-backdrop").at(0));
    EXPECT_EQ(backdrop_clicks, 1);
}

}  // namespace
}  // namespace zolm::features
