#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/text.hpp"
#include "features/home/home_sections.hpp"
#include "services/azure/cost_management.hpp"
#include "ui/node.hpp"

namespace zolm::features {

using ui::el;
using ui::Node;
using ui::text;

namespace {

// "412 EUR": the cost rounded to a whole number (a half to the even one), then each further
// currency's after " + ".
std::string whole_cost_text(const azure::MonthToDateCost& cost) {
    // Adding 0.0 turns a rounded -0 into 0.
    const auto whole = [](double total) { return std::nearbyint(total) + 0.0; };
    std::string text = fmt::format("{} {}", whole(cost.total), cost.currency);
    for (const auto& other : cost.other_currencies)
        text += fmt::format(" + {} {}", whole(other.total), other.currency);
    return text;
}

struct StatTileProps {
    std::string label;
    std::string value;
    std::string sub;
    bool bad = false;
    // Says which failed reads the figure leaves out; empty when it leaves out none.
    std::string left_out;

    bool operator==(const StatTileProps&) const = default;
};

Node StatTile(const StatTileProps& props) {
    std::string cls = props.bad ? "home-tile home-tile-bad" : "home-tile";
    if (!props.left_out.empty()) cls += " home-tile-warn";
    return el("div")
        .cls(std::move(cls))
        .attr_if(!props.left_out.empty(), "title", props.left_out)(
            el("div").cls("home-tile-label")(text(props.label)),
            el("div").cls("home-tile-value")(text(props.value)),
            el("div").cls("home-tile-sub")(text(props.sub)));
}

Node tile(std::string label, std::string value, std::string sub, bool bad,
          std::string left_out = {}) {
    std::string key = label;
    return ui::component(StatTile,
                         StatTileProps{std::move(label), std::move(value), std::move(sub), bad,
                                       std::move(left_out)},
                         "StatTile")
        .key(std::move(key));
}

// The tile of a count over per-app reads: "—" while unknown or when every read failed, and
// marked when it leaves some out.
Node partial_tile(std::string label, const std::optional<PartialCount>& figure, std::string sub,
                  std::string_view left_out_what) {
    if (!figure) return tile(std::move(label), "—", std::move(sub), false);
    std::string left_out;
    if (figure->left_out != 0)
        left_out =
            fmt::format("Leaves out {} {} could not be read.", figure->left_out, left_out_what);
    const std::string value = partial_count_figure(*figure);
    return tile(std::move(label), value, std::move(sub), value != "—" && figure->count != 0,
                std::move(left_out));
}

}  // namespace

Node home_indicator_tiles(const HomeView& v) {
    const int days = v.window_days.get();
    std::int64_t dead_letters = 0;
    if (!v.s.queue_counts_by_chain.get().empty()) {
        for (const auto& row : v.dead_letters)
            dead_letters += row.dead_letters;
    } else {
        for (const auto& [label, h] : v.health)
            dead_letters += h.dead_letters;
    }
    std::uint64_t stuck = 0;
    for (const auto& [label, h] : v.health)
        stuck += h.stuck_count;
    std::uint64_t function_errors = 0;
    for (const auto& [app, metrics] : v.files.functions.metrics) {
        for (const auto& m : metrics)
            function_errors += m.errors;
    }

    std::optional<std::pair<std::size_t, std::size_t>> unhealthy =
        v.overview.unhealthy_resources.get();
    std::uint64_t unhealthy_at = v.overview.resource_health_at.get();
    if (!unhealthy && !v.files.resource_health.rows.empty()) {
        unhealthy = std::pair{unhealthy_resource_count(v.files.resource_health.rows),
                              v.files.resource_health.rows.size()};
        unhealthy_at = v.files.resource_health.last_fetched;
    }
    const auto drift = v.overview.config_drift_count.get();
    const auto gaps = v.overview.rbac_gap_count.get();
    const auto& cost = v.overview.month_cost.get();

    std::vector<Node> tiles;
    tiles.push_back(tile("Still failing", std::to_string(v.failing.size()),
                         fmt::format("{} · {}", days > 1 ? fmt::format("last {}d", days) : "today",
                                     home_age_label(v.newest_check, v.clock)),
                         !v.failing.empty()));
    tiles.push_back(tile("Running now", std::to_string(v.live.size()),
                         fmt::format("{} chain(s)", running_chain_count(v.live)), false));
    tiles.push_back(tile("Dead letters", std::to_string(dead_letters),
                         fmt::format("{} queue(s)", v.dead_letters.size()), dead_letters > 0));
    tiles.push_back(tile(
        "Unhealthy res.", unhealthy ? std::to_string(unhealthy->first) : "—",
        // A read that found no resources is a figure too, not a load still under way.
        unhealthy
            ? fmt::format("of {} · {}", unhealthy->second, home_age_label(unhealthy_at, v.clock))
            : "loading…",
        unhealthy && unhealthy->first != 0));
    tiles.push_back(tile("Function errors", std::to_string(function_errors),
                         v.files.functions.last_fetched != 0
                             ? home_age_label(v.files.functions.last_fetched, v.clock)
                             : "see Functions tab",
                         function_errors > 0));
    tiles.push_back(
        partial_tile("Config drift", drift,
                     trim(v.s.config.app_config_store).empty() ? "no store set" : "vs App Config",
                     "Function App(s) whose settings"));
    tiles.push_back(
        partial_tile("RBAC gaps", gaps, "identities, no roles", "identity(ies) whose roles"));
    tiles.push_back(tile("Stuck runs", std::to_string(stuck), "all chains", stuck != 0));
    tiles.push_back(
        tile("Cost MTD", cost ? whole_cost_text(*cost) : "—", "this res. group", false));
    return el("div").cls("home-tiles")(std::move(tiles));
}

}  // namespace zolm::features
