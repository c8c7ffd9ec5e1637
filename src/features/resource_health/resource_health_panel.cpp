/*
 * Draws the resource table and drives its data from mount on. The mount effect fills the signals
 * from the cache and starts a first refresh, a coroutine polls after that, and the button starts
 * further refreshes. All of them write to one set of signals, which the render reads to choose
 * between a loading note, an error, an empty note and the table.
 */
#include "features/resource_health/resource_health_panel.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/clock.hpp"
#include "features/common/job_outcome.hpp"
#include "features/common/refresh_button.hpp"
#include "features/resource_health/resource_health_state.hpp"
#include "features/resource_health/resource_health_tasks.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;
using ui::when;

namespace {

Node badge(const Badge& b) {
    return el("span").cls(b.cls)(text(b.text));
}

// The type cell shows only the last part, "sites" for "Microsoft.Web/sites", and keeps the full
// type in its tooltip, since different types can end in the same word.
Node resource_table(const std::vector<records::ResourceHealthRow>& rows) {
    std::vector<Node> body;
    for (const auto& row : rows) {
        // Two resources of one group may share a name across types, never a type and a name.
        body.push_back(el("tr")
                           .key(row.resource_type + "\n" + row.name)
                           .cls("data-row")(el("td").cls("name-cell")(text(row.name)),
                                            el("td").attr("title", row.resource_type)(
                                                text(short_resource_type(row.resource_type))),
                                            el("td")(badge(state_badge(row.state))),
                                            el("td")(badge(health_badge(row.health)))));
    }
    return el("table").cls("data-table")(
        el("thead")(el("tr")(el("th")(text("Name")), el("th")(text("Type")),
                             el("th")(text("State")), el("th")(text("Health")))),
        el("tbody")(std::move(body)));
}

}  // namespace

Node ResourceHealthPanel(const ResourceHealthPanelProps& props) {
    // The values follow the member order of `ResourceHealthSignals`: the two zeros are
    // `fetched_at` and `backoff_secs`, which share a type, so swapping them would still compile.
    // `loading` starts true so that the first render shows the loading note and not the empty one.
    const ResourceHealthSignals signals{
        ui::use_signal(std::vector<records::ResourceHealthRow>{}),
        ui::use_signal(true),
        ui::use_signal(std::optional<std::string>{}),
        ui::use_signal(std::uint64_t{0}),
        ui::use_signal(std::uint64_t{0}),
        ui::use_signal(false),
    };
    const ResourceHealthScope scope{props.config.subscription, props.config.resource_group,
                                    props.config.app_name};

    // Runs once: it reads no signal.
    ui::use_effect([scope, signals] {
        // Read before the refresh is started, so cached rows cannot replace newer ones.
        auto cached = records::load_resource_health_cache(scope.subscription, scope.resource_group,
                                                          scope.app_name);
        // An empty cache leaves `loading` true, and the loading note stays until the first refresh
        // ends.
        if (!cached.rows.empty()) {
            signals.rows.set(std::move(cached.rows));
            signals.fetched_at.set(cached.last_fetched);
            signals.loading.set(false);
        }
        // Needed even with a poll running: the loop sleeps a full interval before its own first
        // refresh.
        start_resource_health_refresh(scope, signals);
    });
    ui::use_coroutine([scope, signals] { return resource_health_poll_loop(scope, signals); });

    const bool loading = signals.loading.get();
    const bool refreshing = signals.refreshing.get();
    const std::uint64_t fetched_at = signals.fetched_at.get();
    const std::uint64_t backoff = signals.backoff_secs.get();
    const auto& rows = signals.rows.get();
    const auto& error = signals.load_error.get();

    Node body;
    // Only the time before the first result counts as loading here; with cached rows the table is
    // shown while the refresh runs.
    if (loading && rows.empty()) {
        body = el("div").cls("loading-note")(text("Discovering resources…"));
    } else if (error) {
        // An error takes the table's place even when rows are held. They stay in their signal, so
        // the table is back once the next refresh clears the error.
        body = el("div").cls("az-error")(text(*error));
    } else if (rows.empty()) {
        body = el("div").cls("empty-note")(text("No resources found in this resource group."));
    } else {
        body = resource_table(rows);
    }

    // `loading` covers the first load, `refreshing` the later ones, where `loading` stays false.
    const bool busy = loading || refreshing;
    // A `fetched_at` of 0 means nothing was fetched or cached yet, so the age label is left out.
    // The interval shown includes the back-off: 45 and 90 give "every 135s". The age is worked out
    // at render, so it moves on only when the panel is drawn again.
    return el("div").cls("view-panel")(
        el("div").cls("view-header")(
            el("h2")(text("Resource Health")),
            el("div").cls("resource-health-tools")(
                when(fetched_at != 0, el("span").cls("panel-meta")(text(fmt::format(
                                          "{} · auto-refreshes every {}s",
                                          updated_age_text(unix_seconds_now(), fetched_at),
                                          kResourcePollSeconds + backoff)))),
                when(backoff != 0,
                     el("span")
                         .cls("panel-meta")
                         .attr("title",
                               "Azure is throttling or resetting connections, so polling has "
                               "backed off to reduce load.")(text("backing off"))),
                refresh_button(
                    "Refresh now", busy,
                    [scope, signals] { start_resource_health_refresh(scope, signals); }))),
        std::move(body));
}

}  // namespace zolm::features
