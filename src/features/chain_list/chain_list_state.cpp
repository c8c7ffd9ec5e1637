/*
 * Turns filter text, session records and health figures into the rows, class names, texts and SVG
 * path data that a view draws. The filter text is first split into lower-cased terms, each chain's
 * lower-cased fields are matched against them, and the chains that pass are then sorted. The row's
 * dot and its rate badge share one banding function, and the sparkline's path and end dot share
 * one y mapping, so the pairs agree. Nothing is kept between calls.
 */
#include "features/chain_list/chain_list_state.hpp"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>

#include "base/text.hpp"
#include "features/common/number_text.hpp"
#include "records/chain_names.hpp"
#include "services/unicode_case.hpp"

namespace zolm::features {

namespace {

// Both strings must already be lower-cased, since find compares them byte for byte. A term also
// matches in the middle of a word.
bool contains_term(const std::string& lowered, const std::string& term) {
    return lowered.find(term) != std::string::npos;
}

// The fields a term is looked for in, lower-cased once per chain.
std::vector<std::string> searchable_fields(const session::ChainNames& names,
                                           const records::ChainDetail& chain) {
    std::vector<std::string> fields;
    // The 2 covers the display name and the label, which are searched even for a chain without
    // steps or queues.
    fields.reserve(2 + chain.steps.size() + chain.queues.size());
    fields.push_back(services::unicode_lower(records::chain_display_name(names, chain.label)));
    fields.push_back(services::unicode_lower(chain.label));
    for (const auto& step : chain.steps)
        fields.push_back(services::unicode_lower(step.workflow));
    for (const auto& queue : chain.queues)
        fields.push_back(services::unicode_lower(queue));
    return fields;
}

// Mean of the present rates among `count` points taken from `first` in steps of `step`.
double window_mean(const std::vector<records::HealthPoint>& points, std::size_t first,
                   std::ptrdiff_t step, std::size_t count) {
    double sum = 0;
    std::size_t present = 0;
    // The index is signed so that a step of -1 can walk backwards: with 5 points, first 4 and
    // count 3 it reads 4, 3, 2. Bounds are not checked, so the caller must keep the whole window
    // inside the points.
    auto index = static_cast<std::ptrdiff_t>(first);
    for (std::size_t i = 0; i < count; ++i, index += step) {
        if (const auto& rate = points[static_cast<std::size_t>(index)].success_rate) {
            sum += *rate;
            ++present;
        }
    }
    // Absent rates are left out of the divisor, so 90, absent, 100 gives 95. A window without
    // rates gives 0 instead of dividing 0 by 0.
    return present == 0 ? 0 : sum / static_cast<double>(present);
}

}  // namespace

std::vector<std::string> filter_terms(std::string_view filter) {
    const std::string lowered = services::unicode_lower(filter);
    std::vector<std::string> terms;
    // Each piece is copied into its own string, so the terms stay valid after the local
    // lower-cased text is gone.
    for (const auto piece : split_whitespace(lowered))
        terms.emplace_back(piece);
    return terms;
}

bool chain_matches_filter(const std::vector<std::string>& terms, const session::ChainNames& names,
                          const records::ChainDetail& chain) {
    // Needed before the search: any_of over no terms is false, which would hide every chain when
    // the filter is blank.
    if (terms.empty()) return true;
    const auto fields = searchable_fields(names, chain);
    // One matching term is enough, so typing a second word widens the result instead of narrowing
    // it.
    return std::any_of(terms.begin(), terms.end(), [&](const std::string& term) {
        return std::any_of(fields.begin(), fields.end(),
                           [&](const std::string& field) { return contains_term(field, term); });
    });
}

// The returned pointers point into `chains`, so the caller must keep that list alive and unchanged
// while using them.
std::vector<const records::ChainDetail*> shown_chains(const session::ChainList& chains,
                                                      const std::vector<std::string>& terms,
                                                      const session::ChainNames& names,
                                                      const session::LastCheckedMap& last_checked) {
    struct Entry {
        const records::ChainDetail* chain;
        // Lower-cased once per entry, so the sort does not redo the mapping in each comparison.
        std::string lower_label;
        std::uint64_t checked;
    };
    std::vector<Entry> entries;
    entries.reserve(chains.size());
    for (const auto& chain : chains) {
        if (!chain_matches_filter(terms, names, chain)) continue;
        const auto checked = last_checked.find(chain.label);
        entries.push_back({&chain, services::unicode_lower(chain.label),
                           checked == last_checked.end() ? 0 : checked->second});
    }
    if (terms.empty()) {
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            // Newest first: check values 100, 0 and 200 come out as 200, 100, 0, which puts chains
            // missing from the map last.
            if (a.checked != b.checked) return a.checked > b.checked;
            return a.lower_label < b.lower_label;
        });
    } else {
        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
            return a.lower_label < b.lower_label;
        });
    }
    std::vector<const records::ChainDetail*> shown;
    shown.reserve(entries.size());
    for (const auto& entry : entries)
        shown.push_back(entry.chain);
    return shown;
}

// The plural only appends an s, so `one` must be a word that allows it. Zero takes the plural: "0
// chains".
std::string count_of(std::size_t n, std::string_view one) {
    return n == 1 ? fmt::format("1 {}", one) : fmt::format("{} {}s", n, one);
}

std::string chain_count_text(std::size_t shown, std::size_t total) {
    // A filter that every chain passes reads like no filter at all; 3 of 12 gives "3/12 chains".
    if (shown == total) return count_of(total, "chain");
    return fmt::format("{}/{} chains", shown, total);
}

RateBand rate_band(double rate) {
    if (rate >= 95.0) return RateBand::Good;
    if (rate >= 80.0) return RateBand::Warn;
    return RateBand::Bad;
}

std::string health_dot_class(const records::ChainHealth& health) {
    // Tested before the rate, so a chain at 100 percent with a single dead letter still shows an
    // error.
    if (health.dead_letters > 0 || health.stuck_count != 0 || health.failure_streak >= 3)
        return "dot error";
    if (!health.success_rate) return "dot ok";
    switch (rate_band(*health.success_rate)) {
        case RateBand::Good:
            return "dot ok";
        case RateBand::Warn:
            return "dot warn";
        case RateBand::Bad:
            // Leaves the switch for the final return, giving a bad rate the same class as the hard
            // failures above.
            break;
    }
    return "dot error";
}

std::vector<HealthBadge> health_badges(const records::ChainHealth& health) {
    std::vector<HealthBadge> badges;
    if (health.success_rate) {
        const char* band = "health-bad";
        // The band uses the unrounded rate while the text is rounded, so 94.6 reads "95%" yet is
        // classed health-warn.
        switch (rate_band(*health.success_rate)) {
            case RateBand::Good:
                band = "health-good";
                break;
            case RateBand::Warn:
                band = "health-warn";
                break;
            case RateBand::Bad:
                break;
        }
        badges.push_back(
            {fmt::format("health-badge {}", band), whole_number(*health.success_rate) + "%"});
    }
    if (health.dead_letters > 0)
        badges.push_back({"health-badge health-bad", fmt::format("DL:{}", health.dead_letters)});
    if (health.stuck_count != 0)
        badges.push_back({"health-badge health-bad", fmt::format("stuck:{}", health.stuck_count)});
    return badges;
}

double sparkline_y(std::optional<double> rate) {
    const double r = std::clamp(rate.value_or(0.0), 0.0, 100.0);
    // SVG y grows downwards, hence the negative factor: rate 0 lies at 15, 50 at 8 and 100 at 1,
    // one unit inside the 16-unit height at either end.
    return r / 100 * -14 + kSparkBaseline;
}

std::string sparkline_path(const std::vector<records::HealthPoint>& points) {
    std::string path;
    // With one point the division below would be by zero, and with none size() - 1 would wrap
    // around.
    if (points.size() < 2) return path;
    // There is one gap fewer than there are points: 4 points give a step of 20 and x values 0, 20,
    // 40, 60.
    const double step = kSparkWidth / static_cast<double>(points.size() - 1);
    // A segment such as " L60.0,15.0" takes 11 characters, so 12 per point avoids regrowth.
    path.reserve(points.size() * 12);
    for (std::size_t i = 0; i < points.size(); ++i) {
        fmt::format_to(std::back_inserter(path), "{}{}{:.1f},{:.1f}", i == 0 ? "" : " ",
                       i == 0 ? 'M' : 'L', static_cast<double>(i) * step,
                       sparkline_y(points[i].success_rate));
    }
    return path;
}

std::string sparkline_cy(const std::vector<records::HealthPoint>& points) {
    if (points.empty()) return fmt::format("{}", kSparkBaseline);
    return fmt::format("{}", sparkline_y(points.back().success_rate));
}

SparkTrend sparkline_trend(const std::vector<records::HealthPoint>& points) {
    SparkTrend trend;
    if (points.empty()) return trend;
    // With 3 points or fewer both windows cover the same points, so the change comes out at about
    // 0; with 4 they share the middle two.
    const std::size_t k = std::min<std::size_t>(3, points.size());
    trend.oldest_mean = window_mean(points, 0, 1, k);
    trend.newest_mean = window_mean(points, points.size() - 1, -1, k);
    trend.change = trend.newest_mean - trend.oldest_mean;
    return trend;
}

const char* trend_class(double change) {
    if (change < -5.0) return "spark-down";
    if (change < -0.5) return "spark-flat";
    // A steady history, with a change near 0, lands here and not in spark-flat, which is kept for
    // small declines.
    return "spark-up";
}

std::string sparkline_tooltip(std::size_t samples, const SparkTrend& trend) {
    // The change is formatted from the unrounded means, so it can differ from the gap between the
    // two whole numbers beside it.
    return fmt::format("{} samples · trend {:+.1f}% (oldest {}% → newest {}%)", samples,
                       trend.change, whole_number(trend.oldest_mean),
                       whole_number(trend.newest_mean));
}

}  // namespace zolm::features
