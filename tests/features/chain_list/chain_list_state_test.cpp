// The chain list's pure parts: filter terms and matching, the order of the shown chains, the
// health dot and badges, the sparkline's path, dot height, trend and tooltip.

#include "features/chain_list/chain_list_state.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zolm::features {
namespace {

using records::ChainDetail;
using records::ChainHealth;
using records::HealthPoint;
using records::StepDetail;

// Gives each step the same link type and trigger text and each chain one parallel entry. The
// filter test needs them as bait: "http", "topic" and "parallel" occur in these fields alone, so a
// match on one would show that the search had spread to a field it should leave out.
ChainDetail chain(std::string label, std::vector<std::string> workflows = {},
                  std::vector<std::string> queues = {}) {
    ChainDetail c;
    c.label = std::move(label);
    for (auto& wf : workflows)
        c.steps.push_back(StepDetail{std::move(wf), "http", "Triggered by orders-topic"});
    c.queues = std::move(queues);
    c.parallel_entries = {"billing-parallel"};
    return c;
}

// Builds a history, oldest first, with times one apart from 1000. An absent rate still takes up a
// point, so it counts as a sample and has its place along the sparkline.
std::vector<HealthPoint> rates(std::vector<std::optional<double>> values) {
    std::vector<HealthPoint> points;
    std::uint64_t ts = 1000;
    for (const auto& v : values)
        points.push_back(HealthPoint{ts++, v, 0, 0, 0});
    return points;
}

// Turns the shown pointers into labels, so that a failed comparison prints names and not
// addresses.
std::vector<std::string> labels(const std::vector<const ChainDetail*>& shown) {
    std::vector<std::string> out;
    for (const auto* c : shown)
        out.push_back(c->label);
    return out;
}

TEST(ChainListFilter, TermsAreLowerCasedAndSplitAtAnyWhiteSpace) {
    struct Case {
        const char* filter;
        std::vector<std::string> terms;
    };
    // The split literals matter: a hex escape takes in as many hex digits as follow it, so "\xA0"
    // run together with "billing" would swallow the b. The spaces tried beyond ASCII are the
    // no-break, ideographic and em space, and the Greek case shows that lower-casing is not
    // limited to Latin letters.
    const Case cases[] = {
        {"", {}},
        {"   \t\n ", {}},
        {"ORD bill", {"ord", "bill"}},
        {"  Ord\t\tBILL  ", {"ord", "bill"}},
        {"orders\xC2\xA0"
         "billing",
         {"orders", "billing"}},  // no-break space
        {"\xE3\x80\x80Zahl\xE2\x80\x83"
         "\xC3\x9C"
         "BER",
         {"zahl",
          "\xC3\xBC"
          "ber"}},  // Ü -> ü
        {"ΣΟΦΙΑ", {"σοφια"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(filter_terms(c.filter), c.terms);
    }
}

TEST(ChainListFilter, AnyTermInNameLabelStepWorkflowOrQueueAnyCase) {
    // "Validate-Order" stands in one step alone and "sb-Billing-in" in one queue alone, so the
    // cases for them can pass only if steps and queues are searched. "billing-IN" also shows that
    // a term may match inside a word.
    const ChainDetail orders =
        chain("orders-wf", {"orders-wf", "Validate-Order"}, {"sb-Billing-in"});
    // Display names are keyed by the chain's label. "Zahlungen" occurs nowhere else in the
    // fixture, so the same filter fails once the map is empty.
    const session::ChainNames names{{"orders-wf", "Zahlungen Ü"}};
    struct Case {
        const char* filter;
        bool with_names;
        bool passes;
    };
    const Case cases[] = {
        {"", false, true},
        {"ORDERS", false, true},          // label
        {"validate-ORDER", false, true},  // a step's workflow
        {"billing-IN", false, true},      // a queue
        {"zahlungen", true, true},        // the display name
        {"zahlungen", false, false},      // ... only when the chain has one
        {"ü", true, true},                // the display name's lower case
        {"nope orders", false, true},     // terms are alternatives
        {"nope other", false, false},
        {"topic", false, false},     // a trigger text is not searched
        {"parallel", false, false},  // nor are parallel entries
        {"http", false, false},      // nor link types
        {"ord*", false, false},      // no wildcards
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        // The filter goes through filter_terms first, because the matcher takes terms that are
        // already split and lower-cased. An empty filter gives no terms, and with no terms a chain
        // passes.
        EXPECT_EQ(chain_matches_filter(filter_terms(c.filter),
                                       c.with_names ? names : session::ChainNames{}, orders),
                  c.passes);
    }
}

TEST(ChainListOrder, ByLastCheckThenLabelWithoutTermsByLabelWithTerms) {
    // The position in this list is the discovery order. "alpha" comes after "zeta-flow" here but
    // before it in the result, which shows that chains without a check are sorted by label too and
    // not left as found.
    const session::ChainList chains = {chain("beta"),  chain("Alpha"), chain("zeta-flow"),
                                       chain("gamma"), chain("alpha"), chain("delta")};
    // The display name lets "ALPHA" find zeta-flow, while the row still sorts under z, after the
    // two chains labelled alpha.
    const session::ChainNames names{{"zeta-flow", "Alpha"}};
    // gamma and beta share the time 100, so their labels decide between them. The other three
    // chains have no entry.
    const session::LastCheckedMap checked{{"gamma", 100}, {"delta", 500}, {"beta", 100}};
    struct Case {
        const char* filter;
        std::vector<std::string> order;
    };
    // Every label contains an "a", so the filter "a" hides nothing and changes the order alone:
    // delta, first by its check at 500, drops to fourth by label.
    const Case cases[] = {
        // Newest check first, equal checks by lower-cased label, never-checked last; "Alpha"
        // and "alpha" compare equal and keep discovery order.
        {"", {"delta", "beta", "gamma", "Alpha", "alpha", "zeta-flow"}},
        // Any term: lower-cased label alone; the display name "Alpha" does not move zeta-flow.
        {"a", {"Alpha", "alpha", "beta", "delta", "gamma", "zeta-flow"}},
        {"ALPHA", {"Alpha", "alpha", "zeta-flow"}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(labels(shown_chains(chains, filter_terms(c.filter), names, checked)), c.order);
    }
}

// The first number is the chains shown, the second the total. Equal numbers collapse into one,
// with the singular for 1; the fraction form keeps the plural even for "0/1 chains".
TEST(ChainListHeader, CountTexts) {
    EXPECT_EQ(chain_count_text(1, 1), "1 chain");
    EXPECT_EQ(chain_count_text(0, 0), "0 chains");
    EXPECT_EQ(chain_count_text(12, 12), "12 chains");
    EXPECT_EQ(chain_count_text(3, 12), "3/12 chains");
    EXPECT_EQ(chain_count_text(0, 1), "0/1 chains");
    EXPECT_EQ(chain_count_text(1, 3), "1/3 chains");
    EXPECT_EQ(count_of(0, "step"), "0 steps");
    EXPECT_EQ(count_of(1, "queue"), "1 queue");
}

TEST(ChainListHealth, DotAndBadgesByBand) {
    // NaN compares false with any bound, so it has to fall through to the worst band and not pass
    // as healthy.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        ChainHealth health;
        const char* dot;
        std::vector<HealthBadge> badges;
    };
    // The numbers are success rate, dead letters, stuck and failure streak. The rate is good from
    // 95 and a warning from 80. A dead letter, a stuck item or a streak of 3 turns the dot to
    // error, while the rate's badge keeps its own class: 100% with one dead letter is a good badge
    // beside an error dot.
    const Case cases[] = {
        {{100.0, 0, 0, 0}, "dot ok", {{"health-badge health-good", "100%"}}},
        {{95.0, 0, 0, 0}, "dot ok", {{"health-badge health-good", "95%"}}},
        // Shown rounded, classed on the unrounded rate.
        {{94.99, 0, 0, 0}, "dot warn", {{"health-badge health-warn", "95%"}}},
        {{80.0, 0, 0, 0}, "dot warn", {{"health-badge health-warn", "80%"}}},
        {{79.99, 0, 0, 0}, "dot error", {{"health-badge health-bad", "80%"}}},
        {{94.5, 0, 0, 0}, "dot warn", {{"health-badge health-warn", "94%"}}},  // half to even
        {{95.5, 0, 0, 0}, "dot ok", {{"health-badge health-good", "96%"}}},
        {{nan, 0, 0, 0}, "dot error", {{"health-badge health-bad", "nan%"}}},
        {{std::nullopt, 0, 0, 0}, "dot ok", {}},
        {{100.0, 1, 0, 0},
         "dot error",
         {{"health-badge health-good", "100%"}, {"health-badge health-bad", "DL:1"}}},
        {{std::nullopt, -4, 0, 0}, "dot ok", {}},  // a negative count counts as none
        {{std::nullopt, 0, 2, 0}, "dot error", {{"health-badge health-bad", "stuck:2"}}},
        {{99.0, 0, 0, 2}, "dot ok", {{"health-badge health-good", "99%"}}},
        {{99.0, 0, 0, 3}, "dot error", {{"health-badge health-good", "99%"}}},  // no streak badge
    };
    for (const auto& c : cases) {
        // The rate is optional, so it is printed by the test library's printer, which also copes
        // with an absent value.
        SCOPED_TRACE(::testing::PrintToString(c.health.success_rate) + " dl " +
                     std::to_string(c.health.dead_letters) + " streak " +
                     std::to_string(c.health.failure_streak));
        EXPECT_EQ(health_dot_class(c.health), c.dot);
        EXPECT_EQ(health_badges(c.health), c.badges);
    }
}

TEST(Sparkline, PathDotHeightTrendAndTooltip) {
    struct Case {
        std::vector<std::optional<double>> rates;
        const char* path;
        const char* cy;
        const char* cls;
        const char* tooltip;
    };
    // A rate r is drawn at height 15 - 14 * r / 100, so 100 gives 1, 50 gives 8 and 0 gives 15;
    // points are spread evenly over a width of 60. The means take the first three and last three
    // points, or all if there are fewer. With 100, 100, 100, 90, 80 the middle point is in both
    // windows: 100 against (100 + 90 + 80) / 3 = 90, a change of -10.
    const Case cases[] = {
        {{100.0, 50.0, std::nullopt},
         "M0.0,1.0 L30.0,8.0 L60.0,15.0",
         "15",
         "spark-up",
         "3 samples · trend +0.0% (oldest 75% → newest 75%)"},
        // Both windows are the same two points: no change, and 94.5 rounds to the even 94.
        {{90.0, 99.0},
         "M0.0,2.4 L60.0,1.1",
         "1.1400000000000006",
         "spark-up",
         "2 samples · trend +0.0% (oldest 94% → newest 94%)"},
        {{100.0, 100.0, 100.0, 90.0, 80.0},
         "M0.0,1.0 L15.0,1.0 L30.0,1.0 L45.0,2.4 L60.0,3.8",
         "3.799999999999999",
         "spark-down",
         "5 samples · trend -10.0% (oldest 100% → newest 90%)"},
        {{90.0, 90.0, 90.0, 88.0, 88.0, 88.0},
         "M0.0,2.4 L12.0,2.4 L24.0,2.4 L36.0,2.7 L48.0,2.7 L60.0,2.7",
         "2.6799999999999997",
         "spark-flat",
         "6 samples · trend -2.0% (oldest 90% → newest 88%)"},
        {{88.0, 88.0, 88.0, 90.0, 90.0, 90.0},
         "M0.0,2.7 L12.0,2.7 L24.0,2.7 L36.0,2.4 L48.0,2.4 L60.0,2.4",
         "2.4000000000000004",
         "spark-up",
         "6 samples · trend +2.0% (oldest 88% → newest 90%)"},
        // Absent rates draw on the baseline and count in neither mean.
        {{std::nullopt, std::nullopt},
         "M0.0,15.0 L60.0,15.0",
         "15",
         "spark-up",
         "2 samples · trend +0.0% (oldest 0% → newest 0%)"},
        {{100.0, 100.0, 100.0, std::nullopt},
         "M0.0,1.0 L20.0,1.0 L40.0,1.0 L60.0,15.0",
         "15",
         "spark-up",
         "4 samples · trend +0.0% (oldest 100% → newest 100%)"},
        // Clamped for drawing only: the means keep the raw rates.
        {{150.0, -20.0},
         "M0.0,1.0 L60.0,15.0",
         "15",
         "spark-up",
         "2 samples · trend +0.0% (oldest 65% → newest 65%)"},
        {{100.0, 100.0, 100.0, 94.0, 94.0, 94.0},
         "M0.0,1.0 L12.0,1.0 L24.0,1.0 L36.0,1.8 L48.0,1.8 L60.0,1.8",
         "1.8399999999999999",
         "spark-down",
         "6 samples · trend -6.0% (oldest 100% → newest 94%)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto points = rates(c.rates);
        EXPECT_EQ(sparkline_path(points), c.path);
        // The path is rounded to one decimal but the dot's height is printed in full, so even
        // reordering the arithmetic can change the last digits expected here.
        EXPECT_EQ(sparkline_cy(points), c.cy);
        const auto trend = sparkline_trend(points);
        // The class is a C string, so its text has to be compared and not its address.
        EXPECT_STREQ(trend_class(trend.change), c.cls);
        EXPECT_EQ(sparkline_tooltip(points.size(), trend), c.tooltip);
    }
    // The dot sits on the last point, and a whole number prints without decimals.
    EXPECT_EQ(sparkline_cy(rates({99.0, 100.0})), "1");
}

TEST(Sparkline, TrendBandBoundsAndThirtyPoints) {
    struct Case {
        double change;
        const char* cls;
    };
    // Both bounds belong to the better side: exactly -5 is still flat and exactly -0.5 is already
    // up. A small loss therefore reads as up.
    const Case cases[] = {{-5.0000001, "spark-down"}, {-5.0, "spark-flat"},
                          {-0.5000001, "spark-flat"}, {-0.5, "spark-up"},
                          {0.0, "spark-up"},          {42.0, "spark-up"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        EXPECT_STREQ(trend_class(c.change), c.cls);
    }

    // 29 x (60 / 29) is a hair above 60 and still prints as 60.0.
    const std::vector<std::optional<double>> flat(30, 100.0);
    // Thirty points lie 60 / 29, about 2.07, apart, hence 2.1 and then 4.1 for the second and
    // third.
    const auto path = sparkline_path(rates(flat));
    EXPECT_TRUE(path.starts_with("M0.0,1.0 L2.1,1.0 L4.1,1.0 ")) << path;
    EXPECT_TRUE(path.ends_with(" L60.0,1.0")) << path;
    // The first point is a move, so thirty points give 29 line segments.
    EXPECT_EQ(std::count(path.begin(), path.end(), 'L'), 29);
}

}  // namespace
}  // namespace zolm::features
