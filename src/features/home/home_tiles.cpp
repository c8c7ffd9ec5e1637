#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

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
    // What failed among the reads behind the figure, one line each; empty when none did. The tile
    // then carries a mark, and this is its title.
    std::string failed;
    // The tile's own title, ahead of the failures: the whole value where one may be long.
    std::string title;

    bool operator==(const StatTileProps&) const = default;
};

Node StatTile(const StatTileProps& props) {
    const bool marked = !props.failed.empty();
    std::string cls = props.bad ? "home-tile home-tile-bad" : "home-tile";
    if (marked) cls += " home-tile-warn";
    std::string title = props.title;
    if (marked) title += (title.empty() ? "" : "\n") + props.failed;
    return el("div")
        .cls(std::move(cls))
        .attr_if(!title.empty(), "title", title)(
            el("div").cls("home-tile-label")(
                // First, where a narrow tile's ellipsis cannot cut it off.
                ui::when(marked,
                         el("span").cls("home-tile-mark").attr("title", props.failed)(text("⚠"))),
                text(props.label)),
            el("div").cls("home-tile-value")(text(props.value)),
            el("div").cls("home-tile-sub")(text(props.sub)));
}

Node tile(std::string label, std::string value, std::string sub, bool bad,
          const std::vector<std::string>& failed = {}, std::string title = {}) {
    std::string key = label;
    return ui::component(
               StatTile,
               StatTileProps{std::move(label), std::move(value), std::move(sub), bad,
                             fmt::format("{}", fmt::join(failed, "\n")), std::move(title)},
               "StatTile")
        .key(std::move(key));
}

constexpr std::string_view kEarlierRead = "The figure shown is from an earlier read.";

// "{what} failed: {first line}", and that the figure is older when there is one.
std::string read_failed(std::string_view what, const std::string& line, bool figure_kept) {
    return figure_kept ? fmt::format("{} failed: {}\n{}", what, line, kEarlierRead)
                       : fmt::format("{} failed: {}", what, line);
}

// Names for a title, each as `show` words it: the first five, then how many more.
std::string some_names(
    const std::vector<std::string>& names,
    const std::function<std::string(const std::string&)>& show = [](const std::string& name) {
        return name;
    }) {
    constexpr std::size_t kShown = 5;
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i)
        listed.push_back(show(names[i]));
    if (names.size() <= kShown) return fmt::format("{}", fmt::join(listed, ", "));
    return fmt::format("{} and {} more", fmt::join(listed, ", "), names.size() - kShown);
}

// The tile of a count over per-app reads behind the Function App listing: "—" while unknown or
// when every read failed, and marked for each failure behind it.
Node partial_tile(std::string label, const std::optional<PartialCount>& figure, std::string sub,
                  std::string_view left_out_what, std::vector<std::string> failed) {
    if (!figure) return tile(std::move(label), "—", std::move(sub), false, failed);
    if (figure->left_out != 0)
        failed.push_back(
            fmt::format("Leaves out {} {} could not be read.", figure->left_out, left_out_what));
    const std::string value = partial_count_figure(*figure);
    return tile(std::move(label), value, std::move(sub), value != "—" && figure->count != 0,
                failed);
}

}  // namespace

Node home_indicator_tiles(const HomeView& v) {
    const int days = v.window_days.get();
    const OverviewFailures& failures = v.overview.failures.get();

    // The dead letters of the queues the last sweep read: a queue it could not read is left out,
    // with what it held before.
    const UnreadReads& unread = v.poll.unread_queues.get();
    const std::set<std::string_view> unread_names(unread.names.begin(), unread.names.end());
    const bool no_queue_read = unread.none_read();
    std::int64_t dead_letters = 0;
    std::size_t dead_letter_queues = 0;
    if (!v.s.queue_counts_by_chain.get().empty()) {
        for (const auto& row : v.dead_letters) {
            if (unread_names.contains(row.queue)) continue;
            dead_letters += row.dead_letters;
            ++dead_letter_queues;
        }
    } else {
        for (const auto& [label, h] : v.health)
            dead_letters += h.dead_letters;
    }
    std::vector<std::string> queues_failed;
    if (!unread.names.empty()) {
        queues_failed.push_back(fmt::format(
            "Leaves out {} queue(s) whose counts could not be read on the last sweep: {}.",
            unread.names.size(), some_names(unread.names)));
    }

    // The run figures come from the runs held, whatever the queue reads did. A workflow the last
    // sweep could not read counts with the runs held of it from before, if any; with no workflow
    // read there is no figure.
    const UnreadReads& unread_runs = v.poll.unread_workflows.get();
    const bool no_run_read = unread_runs.none_read();
    std::vector<std::string> runs_failed;
    if (!unread_runs.names.empty()) {
        const auto& plan = v.poll.plan.get();
        runs_failed.push_back(fmt::format(
            "The run history of {} workflow(s) could not be read on the last sweep: {}.",
            unread_runs.names.size(), some_names(unread_runs.names, [&](const std::string& name) {
                if (!plan) return name;
                return fmt::format(
                    "{} ({})", name,
                    reading_chains(*plan, v.names, services::FailedRead::RunHistory, name));
            })));
        if (!no_run_read) runs_failed.push_back("The figure counts their runs as last read.");
    }
    // Until a check or sweep has held any runs, the stuck runs of the health in use.
    std::uint64_t stuck = v.held.stuck;
    if (v.chains_with_runs == 0) {
        for (const auto& [label, h] : v.health)
            stuck += h.stuck_count;
    }
    const records::FunctionsSnapshot& fetched = v.files.functions;
    std::uint64_t function_errors = 0;
    for (const auto& [app, metrics] : fetched.metrics) {
        for (const auto& m : metrics)
            function_errors += m.errors;
    }
    const bool any_metrics = !fetched.metrics.empty();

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

    // Each failure behind a tile, worded for its mark.
    std::vector<std::string> resources_failed;
    if (failures.resources) {
        resources_failed.push_back(
            read_failed("The resource listing", *failures.resources, unhealthy.has_value()));
    }
    auto apps_failed = [&](bool figure_kept) {
        std::vector<std::string> lines;
        if (failures.function_apps) {
            lines.push_back(
                read_failed("The Function App listing", *failures.function_apps, figure_kept));
        }
        return lines;
    };
    std::vector<std::string> drift_failed = apps_failed(drift.has_value());
    if (failures.app_config) {
        drift_failed.push_back(fmt::format(
            "Reading App Configuration failed: {}\nThe figure leaves out every comparison with it.",
            *failures.app_config));
    }
    std::vector<std::string> cost_failed;
    if (failures.cost)
        cost_failed.push_back(read_failed("The cost read", *failures.cost, cost.has_value()));

    std::vector<Node> tiles;
    const auto run_figure = [&](auto figure) {
        return no_run_read ? std::string("—") : std::to_string(figure);
    };
    tiles.push_back(tile(
        "Still failing", run_figure(v.failing.size()),
        no_run_read
            ? "not read"
            : fmt::format("{} · {}", days > 1 ? fmt::format("last {}d", days) : "today",
                          home_age_label(static_cast<std::uint64_t>(v.held.newest_read), v.clock)),
        !no_run_read && !v.failing.empty(), runs_failed));
    tiles.push_back(
        tile("Running now", run_figure(v.live.size()),
             no_run_read ? "not read" : fmt::format("{} chain(s)", running_chain_count(v.live)),
             false, runs_failed));
    tiles.push_back(
        tile("Dead letters", no_queue_read ? "—" : std::to_string(dead_letters),
             no_queue_read ? "not read" : fmt::format("{} queue(s)", dead_letter_queues),
             !no_queue_read && dead_letters > 0, queues_failed));
    tiles.push_back(tile(
        "Unhealthy res.", unhealthy ? std::to_string(unhealthy->first) : "—",
        // A read that found no resources is a figure too, not a load under way; a failed read
        // ends the wait as well.
        unhealthy
            ? fmt::format("of {} · {}", unhealthy->second, home_age_label(unhealthy_at, v.clock))
        : failures.resources ? "could not be read"
                             : "loading…",
        unhealthy && unhealthy->first != 0, resources_failed));
    // The figure is the Functions tab's last fetch: the apps it read are in the metrics, the
    // others named apart. With neither, no metrics were ever read.
    std::vector<std::string> metrics_unread;
    for (const auto& [app, why] : fetched.metrics_failed)
        metrics_unread.push_back(app);
    std::vector<std::string> functions_failed = apps_failed(any_metrics);
    if (!metrics_unread.empty()) {
        functions_failed.push_back(
            any_metrics
                ? fmt::format("Leaves out {} Function App(s) whose metrics could not be read on "
                              "the last fetch: {}.",
                              metrics_unread.size(), some_names(metrics_unread))
                : fmt::format("No Function App's metrics could be read on the last fetch: {}.",
                              some_names(metrics_unread)));
        functions_failed.emplace_back("The Functions tab says why.");
    }
    const bool never_fetched = !any_metrics && metrics_unread.empty();
    tiles.push_back(tile("Function errors", any_metrics ? std::to_string(function_errors) : "—",
                         fetched.last_fetched != 0 && !never_fetched
                             ? home_age_label(fetched.last_fetched, v.clock)
                             : "see Functions tab",
                         any_metrics && function_errors > 0, functions_failed));
    tiles.push_back(
        partial_tile("Config drift", drift,
                     trim(v.s.config.app_config_store).empty() ? "no store set" : "vs App Config",
                     "Function App(s) whose settings", std::move(drift_failed)));
    tiles.push_back(partial_tile("RBAC gaps", gaps, "identities, no roles",
                                 "identity(ies) whose roles", apps_failed(gaps.has_value())));
    tiles.push_back(tile("Stuck runs", run_figure(stuck), no_run_read ? "not read" : "all chains",
                         !no_run_read && stuck != 0, runs_failed));
    const std::string cost_text = cost ? whole_cost_text(*cost) : "—";
    tiles.push_back(
        tile("Cost MTD", cost_text, "this res. group", false, cost_failed, cost ? cost_text : ""));
    return el("div").cls("home-tiles")(std::move(tiles));
}

}  // namespace zolm::features
