/*
 * Draws the cost card and the log pane from signals that background tasks fill in. After the first
 * render two effects start the app list load and the cost load; each task writes its result back,
 * and the body drawn follows from which signal holds what. A tail is steered by a generation
 * number and a shared child slot. Every start and Stop raises the number before dropping the
 * child, so the earlier task finds itself out of date and leaves the signals to the newer state.
 */
#include "features/observability/observability_panel.hpp"
#include "features/common/job_outcome.hpp"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "features/observability/observability_state.hpp"
#include "features/observability/observability_tasks.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;
using ui::when;

namespace {

// The variant alone picks the body: a cost, an error text, or neither, which shows the loading
// note. `loading` only disables the button and spins its icon.
Node cost_card(const MonthCost& cost, bool loading, std::function<void()> reload) {
    Node body;
    if (const auto* value = std::get_if<azure::MonthToDateCost>(&cost)) {
        body = el("div").cls("summary-bar")(
            el("span").cls("summary-item count-ok")(text(month_cost_text(*value))));
    } else if (const auto* error = std::get_if<std::string>(&cost)) {
        body = el("div").cls("az-error")(text(*error));
    } else {
        body = el("div").cls("loading-note")(
            text("Summing subscription-wide usage for this resource group…"));
    }
    return el("div").cls("app-card")(
        el("div").cls("card-header")(el("h3")(text("Cost (month to date)")),
                                     el("button")
                                         .cls("icon-refresh-btn cost-refresh")
                                         .attr("title", "Refresh")
                                         .attr_if(loading, "disabled")
                                         .on_click([reload = std::move(reload)](const Event&) {
                                             reload();
                                         })(el("span").cls(loading ? "icon-spin" : "")(text("⟳")))),
        std::move(body));
}

}  // namespace

Node ObservabilityPanel(const ObservabilityPanelProps& props) {
    const auto apps = ui::use_signal(std::vector<records::FunctionApp>{});
    // Starts true because the load begins after the first render; with false, that render would
    // claim that the resource group has no function apps.
    const auto apps_loading = ui::use_signal(true);
    const auto apps_error = ui::use_signal(std::optional<std::string>{});
    TailSignals tail{
        ui::use_signal(std::optional<std::string>{}), ui::use_signal(std::deque<std::string>{}),
        ui::use_signal(std::optional<std::string>{}), ui::use_signal(std::uint64_t{0})};
    // May start false: the empty variant in month_cost already shows the loading note on the first
    // render.
    const auto cost_loading = ui::use_signal(false);
    const auto month_cost = ui::use_signal(MonthCost{});
    // Ends with the view: destroying it kills a running tail's child.
    const auto slot = ui::use_hook([] { return std::make_shared<TailChild>(); });

    // Copied into two strings so that the `[=]` closures below capture just these and not the
    // whole props.
    const std::string subscription = props.config.subscription;
    const std::string resource_group = props.config.resource_group;

    auto reload_month_cost = [=] {
        cost_loading.set(true);
        // Back to the empty variant, so an old sum or error is not shown while the new one is
        // fetched.
        month_cost.set(MonthCost{});
        ui::spawn([=] {
            return load_month_cost_task(subscription, resource_group, cost_loading, month_cost);
        });
    };

    // Neither effect reads a signal, so each runs once, after the first render.
    ui::use_effect([=] {
        apps_loading.set(true);
        ui::spawn([=] {
            return load_observability_apps_task(subscription, resource_group, apps, apps_error,
                                                apps_loading);
        });
    });
    ui::use_effect([reload_month_cost] { reload_month_cost(); });

    // Takes the tail over for `app`. With generation 3, `mine` becomes 4; a task still running
    // with 3 then sees 4 and returns without writing.
    const auto start_log_tail = [=](const std::string& app, bool is_current) {
        // A click on the app already tailed must not restart it, as that would clear its lines.
        if (is_current) return;
        const std::uint64_t mine = tail.generation.peek() + 1;
        // Raised before the child is dropped, so the old task cannot take that child's end for a
        // failure of the current tail.
        tail.generation.set(mine);
        slot->child.reset();  // a superseded tail's child dies now
        tail.tailing_app.set(app);
        // Lines of the app tailed before must not mix with those of the new one.
        tail.log_lines.set({});
        tail.tail_error.set(std::nullopt);
        ui::spawn(
            [=] { return log_tail_task(app, subscription, resource_group, tail, mine, slot); });
    };
    // Clears tailing_app itself, because the stopped task returns early and never reaches its own
    // clearing. The log lines stay, so the output can still be read after Stop.
    const auto stop_log_tail = [tail, slot] {
        tail.generation.set(tail.generation.peek() + 1);
        tail.tailing_app.set(std::nullopt);
        slot->child.reset();
    };

    const std::optional<std::string> tailing = tail.tailing_app.get();
    Node log_body;
    // Loading is tested before the error and the empty list, since an empty list means something
    // only once the load has ended.
    if (apps_loading.get()) {
        log_body = el("div").cls("loading-note")(text("Discovering function apps…"));
    } else if (const auto& error = apps_error.get()) {
        log_body = el("div").cls("az-error")(text(*error));
    } else if (apps.get().empty()) {
        log_body =
            el("div").cls("empty-note")(text("No function apps found in this resource group."));
    } else {
        std::vector<Node> buttons;
        for (const auto& app : apps.get()) {
            // An empty optional equals no name, so without a tail no button is marked as current.
            const bool is_current = tailing == app.name;
            // While app A is tailed, the button of B is disabled, so going from A to B takes a
            // Stop first. A's own button stays enabled, but its click returns early.
            buttons.push_back(
                el("button")
                    .key(app.name)
                    .cls(is_current ? "btn btn-small btn-primary" : "btn btn-small")
                    .attr_if(tailing && !is_current, "disabled")
                    .on_click([start_log_tail, name = app.name, is_current](const Event&) {
                        start_log_tail(name, is_current);
                    })(text(app.name)));
        }
        const auto& error = tail.tail_error.get();
        // The arguments of `when` are evaluated even if its condition is false, hence value_or
        // instead of dereferencing an optional that may be empty.
        log_body = ui::fragment(ui::nodes(
            el("div").cls("metrics-bar")(
                el("span").cls("panel-meta")(text("App:")), std::move(buttons),
                when(tailing.has_value(),
                     el("button").cls("btn btn-small").on_click([stop_log_tail](const Event&) {
                         stop_log_tail();
                     })(text("Stop")))),
            when(error.has_value(), el("div").cls("az-error")(text(error.value_or("")))),
            when(tailing.has_value(), el("div").cls("sb-peek-meta")(text(fmt::format(
                                          "Tailing {} — streaming live, most recent {} lines kept",
                                          tailing.value_or(""), kTailKeptLines)))),
            el("pre").cls("log-tail-pane")(
                text(log_pane_text(tail.log_lines.get(), tailing.has_value())))));
    }

    return el("div").cls("view-panel")(
        el("div").cls("view-header")(el("h2")(text("Observability"))),
        el("div").cls("panel-note")(text(
            "Function invocation/error counts and per-function exception drill-down already live "
            "on the Functions tab. This tab adds a live log stream and month-to-date cost — "
            "nothing here is cached, every view re-fetches from Azure.")),
        cost_card(month_cost.get(), cost_loading.get(), reload_month_cost),
        el("div").cls("app-card")(el("div").cls("card-header")(el("h3")(text("Live Log Tail"))),
                                  std::move(log_body)));
}

}  // namespace zolm::features
