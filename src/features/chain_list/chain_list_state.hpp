#pragma once
// What the chain list shows, as pure functions of its props and its filter text: which chains
// pass the filter and in what order, the health dot and badges of a row, the sparkline's drawing
// and trend.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/chain_health.hpp"
#include "records/chain_records.hpp"
#include "session/profile_session.hpp"

namespace zolm::features {

// The filter text lower-cased (full Unicode mapping) and split at runs of white space; no terms
// means no filtering.
std::vector<std::string> filter_terms(std::string_view filter);

// True when any term is part of the chain's display text, label, a step's workflow or a queue
// name, letter case ignored. Trigger texts and parallel entries are not searched.
bool chain_matches_filter(const std::vector<std::string>& terms, const session::ChainNames& names,
                          const records::ChainDetail& chain);

// The chains that pass, in list order: without terms the most recently checked first (never
// checked counting as 0), ties by lower-cased label; with terms by lower-cased label alone. The
// sort is stable, so labels equal but for case keep their discovery order.
std::vector<const records::ChainDetail*> shown_chains(const session::ChainList& chains,
                                                      const std::vector<std::string>& terms,
                                                      const session::ChainNames& names,
                                                      const session::LastCheckedMap& last_checked);

// "1 chain", "{} chains", or "{shown}/{total} chains" when the filter hides some.
std::string chain_count_text(std::size_t shown, std::size_t total);

// "1 {one}" or "{n} {one}s".
std::string count_of(std::size_t n, std::string_view one);

// A success rate's band, lower bounds inclusive: 95 and above good, 80 and above warn, the rest
// (a rate that is not a number included) bad.
enum class RateBand { Good, Warn, Bad };
RateBand rate_band(double rate);

// "dot error" for dead letters, stuck runs or three failures in a row whatever the rate; else by
// the rate's band ("dot ok" without a rate).
std::string health_dot_class(const records::ChainHealth& health);

struct HealthBadge {
    std::string cls;
    std::string text;

    bool operator==(const HealthBadge&) const = default;
};

// The rate (rounded half to even, classed on the unrounded value), dead letters and stuck runs,
// each only when there is something to say.
std::vector<HealthBadge> health_badges(const records::ChainHealth& health);

// The sparkline: 60 by 16 units, a rate r (absent = 0, clamped to 0..100) at y = r / 100 * -14
// + 15, the points spread evenly over x = 0..60.
inline constexpr double kSparkWidth = 60;
inline constexpr double kSparkHeight = 16;
inline constexpr double kSparkBaseline = 15;

double sparkline_y(std::optional<double> rate);
// "M0.0,1.0 L30.0,8.0 L60.0,15.0": one decimal, round half to even. At least 2 points.
std::string sparkline_path(const std::vector<records::HealthPoint>& points);
// The newest point's y, written as the shortest text that reads back as the same number.
std::string sparkline_cy(const std::vector<records::HealthPoint>& points);

struct SparkTrend {
    double oldest_mean = 0;  // of the rates present among the 3 oldest points
    double newest_mean = 0;  // of the rates present among the 3 newest points
    double change = 0;       // newest_mean - oldest_mean

    bool operator==(const SparkTrend&) const = default;
};
SparkTrend sparkline_trend(const std::vector<records::HealthPoint>& points);

// "spark-down" below -5, "spark-flat" from -5 to below -0.5, "spark-up" from -0.5.
const char* trend_class(double change);

// "{n} samples · trend {+0.0}% (oldest {}% → newest {}%)".
std::string sparkline_tooltip(std::size_t samples, const SparkTrend& trend);

}  // namespace zolm::features
