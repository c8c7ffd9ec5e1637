// The Functions panel's plain values: the age labels, the run summary and its rate, the look-ups
// of an app's entries, and the line naming the apps whose metrics could not be read.

#include "features/functions/functions_state.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolm::features {
namespace {

using records::FunctionMetrics;

// The clock is passed in as epoch seconds, so the labels don't depend on when the test runs. Ages
// round down to the largest whole unit: 2 hours 59 minutes gives "2h ago".
TEST(FunctionsState, AgeLabels) {
    // 2024-05-01T12:00:00Z
    constexpr std::int64_t kNow = 1714564800;
    struct Case {
        const char* text;
        const char* label;
    };
    // Three kinds of input meet here. Empty text gives a dash, a parseable time gives an age, with
    // future times held at "0m ago", and other text is echoed, cut to 19 bytes. The 25-byte text
    // loses its last six; the last row stays whole because byte 19 is the first half of a two-byte
    // character.
    const std::vector<Case> cases = {
        {"", "—"},
        {"2024-05-01T11:59:30Z", "0m ago"},
        {"2024-05-01T11:59:00.5Z", "0m ago"},  // 59.5 s: the fraction is cut
        {"2024-05-01T11:59:00Z", "1m ago"},
        {"2024-05-01T11:01:00Z", "59m ago"},
        {"2024-05-01T11:00:00.5Z", "59m ago"},  // 3599.5 s
        {"2024-05-01T11:00:00Z", "1h ago"},
        {"2024-05-01T09:01:00Z", "2h ago"},  // 2 hours 59 minutes
        {"2024-04-30T12:00:01Z", "23h ago"},
        {"2024-04-30T11:00:00Z", "1d ago"},       // 25 hours
        {"2024-05-01T14:00:00+02:00", "0m ago"},  // the same instant in another offset
        {"2024-05-01T12:02:00Z", "0m ago"},       // ahead of the clock
        {"2024-05-01T14:00:00Z", "0m ago"},
        {"not a date", "not a date"},
        {"nineteen bytes long", "nineteen bytes long"},
        {"twenty-five bytes of text", "twenty-five bytes o"},
        {"eighteen bytes....\xC3\xA9 more",
         "eighteen bytes....\xC3\xA9 more"},  // a cut would split é
    };
    for (const auto& c : cases)
        EXPECT_EQ(relative_age(c.text, kNow), c.label) << c.text;
}

// Each summary lists successes, failures and their total. The rate is successes over total to one
// decimal, so 2 of 3 gives "66.7%"; a total of zero gives "N/A" instead of a division by zero.
TEST(FunctionsState, SummaryAndRate) {
    struct Case {
        const char* name;
        std::vector<FunctionMetrics> metrics;
        MetricsSummary summary;
        const char* rate;
    };
    const std::vector<Case> cases = {
        {"none", {}, {0, 0, 0}, "N/A"},
        {"all zero", {{"a", 0, 0, ""}, {"b", 0, 0, ""}}, {0, 0, 0}, "N/A"},
        {"nine of ten", {{"a", 5, 1, ""}, {"b", 4, 0, ""}}, {9, 1, 10}, "90.0%"},
        {"two thirds", {{"a", 2, 1, ""}}, {2, 1, 3}, "66.7%"},
        {"only errors", {{"a", 0, 7, ""}}, {0, 7, 7}, "0.0%"},
        {"all good", {{"a", 3, 0, ""}}, {3, 0, 3}, "100.0%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rate is taken from the computed summary, not the expected one, so a wrong sum can
        // fail both checks.
        const auto summary = summarize_metrics(c.metrics);
        EXPECT_EQ(summary, c.summary);
        EXPECT_EQ(success_rate_label(summary), c.rate);
    }
}

TEST(FunctionsState, LookUpsTakeTheFirstExactEntry) {
    // "app" appears twice, so finding "y" rather than "z" shows that the earlier entry wins and
    // the two are not merged. "App" comes first to catch a match that ignores case.
    const AppMetrics metrics = {
        {"App", {{"x", 1, 0, ""}}}, {"app", {{"y", 2, 0, ""}}}, {"app", {{"z", 3, 0, ""}}}};
    EXPECT_EQ(metrics_of(metrics, "app").front().function_name, "y");
    EXPECT_EQ(metrics_of(metrics, "App").front().function_name, "x");
    EXPECT_TRUE(metrics_of(metrics, "APP").empty());
    EXPECT_TRUE(functions_of({}, "app").empty());
}

// Apps sharing a reason are joined even when another lies between them: a and c come before b,
// because groups follow the order in which reasons first appear. No failures give an empty line.
TEST(FunctionsState, AppsWhoseMetricsCouldNotBeReadAreGroupedByWhy) {
    const struct {
        MetricsFailures failed;
        std::string line;
    } cases[] = {
        {{}, ""},
        {{{"a", "ERROR: denied"}}, "Metrics could not be read for a: ERROR: denied"},
        {{{"a", "ERROR: denied"}, {"b", "ERROR: denied"}},
         "Metrics could not be read for a, b: ERROR: denied"},
        {{{"a", "ERROR: denied"}, {"b", "No rows in response"}, {"c", "ERROR: denied"}},
         "Metrics could not be read for a, c: ERROR: denied; b: No rows in response"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(metrics_failed_line(c.failed), c.line);
}

}  // namespace
}  // namespace zolm::features
