/*
 * Renders a resource group's function apps as cards with their functions, request counts, error
 * details and lifecycle actions. One FunctionsSignals bundle is the shared state: the effect fills
 * it from the cache and starts discovery, clicks write to it or spawn tasks that receive it, and
 * the render functions read it. Handlers capture copies, since they run after the render has
 * returned. Metrics need an Application Insights name and discovered apps, and an error drill-down
 * starts from a metrics cell with errors. A lifecycle button only marks an action as pending; the
 * action runs once the dialog is confirmed.
 */
#include "features/functions/functions_panel.hpp"

#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "features/common/click_handlers.hpp"
#include "features/common/portal_button.hpp"
#include "features/functions/functions_tasks.hpp"
#include "records/function_app.hpp"
#include "services/azure/portal_links.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

using azure::FunctionAppAction;
using records::AzConfig;
using records::FunctionApp;
using records::FunctionDetail;
using records::FunctionMetrics;
using ui::el;
using ui::Event;
using ui::Node;
using ui::text;
using ui::when;

namespace {

// The values fill FunctionsSignals by position, so a new field needs its line at the same place
// here. A braced list is evaluated left to right, which keeps the use_signal calls in one fixed
// order. Loading starts as true, so the first render says that apps are being discovered rather
// than that there are none.
FunctionsSignals use_functions_signals() {
    return FunctionsSignals{
        ui::use_signal(std::vector<FunctionApp>{}),
        ui::use_signal(AppFunctions{}),
        ui::use_signal(std::map<std::string, std::string>{}),
        ui::use_signal(AppMetrics{}),
        ui::use_signal(MetricsFailures{}),
        ui::use_signal(std::optional<std::string>{}),
        ui::use_signal(std::optional<std::string>{}),
        ui::use_signal(true),
        ui::use_signal(std::optional<std::string>{}),
        ui::use_signal(false),
        ui::use_signal(std::uint32_t{30}),
        ui::use_signal(ErrorDrill{}),
        ui::use_signal(std::optional<PendingAction>{}),
        ui::use_signal(false),
        ui::use_signal(std::optional<std::string>{}),
    };
}

// Restores the cached content at once, then discovers the apps afresh.
void load_on_mount(const AzConfig& config, const FunctionsSignals& s) {
    s.error.set(std::nullopt);
    auto snapshot =
        records::load_functions_cache(config.subscription, config.resource_group, config.app_name);
    // With an empty snapshot the content signals are left as they are and the loading note is
    // shown instead.
    if (!snapshot.func_apps.empty()) {
        s.func_apps.set(std::move(snapshot.func_apps));
        s.functions.set(std::move(snapshot.functions));
        s.app_insights_name.set(std::move(snapshot.app_insights_name));
        s.metrics.set(std::move(snapshot.metrics));
        s.metrics_failed.set(std::move(snapshot.metrics_failed));
        s.loading.set(false);
    } else {
        s.loading.set(true);
    }
    // config is a reference here, so the lambda takes copies that outlive this call. Discovery is
    // started after a cache hit too, while the cached cards are already visible.
    ui::spawn([config, s] { return load_function_apps_task(config, s); });
}

// Does nothing without an Application Insights name or without apps. The button is hidden in those
// cases, but the check is repeated on the values held at the click.
void start_metrics_fetch(const AzConfig& config, const FunctionsSignals& s) {
    const auto insights = s.app_insights_name.peek();
    auto apps = s.func_apps.peek();
    if (!insights || apps.empty()) return;
    // Raised before the spawn so that the button is disabled while the fetch runs. Nothing in the
    // panel lowers it again, so the task has to.
    s.metrics_loading.set(true);
    // The apps and the range are fixed at the click; a range chosen later applies to the next
    // fetch.
    ui::spawn([config, s, apps = std::move(apps), name = *insights, days = s.metrics_days.peek()] {
        return fetch_function_metrics_task(config, apps, name, days, s);
    });
}

// Opens the error details of one function, or closes them if they are open already. The panel has
// a single drill, so opening another function replaces it. Each change raises request by one: from
// 4, opening A gives 5, switching to B gives 6 and closing B gives 7, so a fetch started with 5 or
// 6 can be told from the present state.
void toggle_error_drilldown(const AzConfig& config, const FunctionsSignals& s, FunctionRef function,
                            std::int64_t errors) {
    // The click handler sits on zero counts too, and those clicks end here.
    if (errors <= 0) return;
    const ErrorDrill& current = s.drill.peek();
    if (current.open == function) {
        s.drill.update([](ErrorDrill& d) {
            d.open.reset();
            d.loading = false;
            ++d.request;  // a fetch still under way no longer has a place to write
        });
        return;
    }
    // Checked after the close branch, so an open row can still be closed when no name is set.
    const auto insights = s.app_insights_name.peek();
    if (!insights) return;
    const std::uint64_t request = current.request + 1;
    // Set before the spawn, so the row shows its loading state at once and the new request number
    // is in place before the task can report. Rows and error start empty, so nothing of the
    // previously opened function remains.
    s.drill.set(ErrorDrill{function, request, true, {}, std::nullopt});
    ui::spawn([config, name = *insights, function = std::move(function),
               days = s.metrics_days.peek(), request, drill = s.drill] {
        return fetch_function_errors_task(config, name, function, days, request, drill);
    });
}

// Flat text for the tooltip of the dialog's command; the separate spans there show where one
// argument ends and the next begins.
std::string argument_vector_text(const std::vector<std::string>& arguments) {
    std::string out = "az";
    for (const auto& argument : arguments) {
        out += ' ';
        out += argument;
    }
    return out;
}

// The order of the tests matters: a newly opened drill has neither error nor rows, so without the
// loading test first it would claim that no details were found. columns has to equal the cell
// count of the table's other rows for the panel to span the full width.
Node error_drill_row(const ErrorDrill& drill, int columns) {
    Node body;
    if (drill.loading) {
        body = el("div").cls("func-error-loading")(text("Fetching error details…"));
    } else if (drill.error) {
        body = el("div").cls("az-error func-error-failed")(
            text("Could not fetch error details: " + *drill.error));
    } else if (drill.rows.empty()) {
        body = el("div").cls("func-error-empty")(text("No error details found."));
    } else {
        std::vector<Node> rows;
        for (const auto& row : drill.rows) {
            // The cell shows an age, while the copy button takes the original timestamp, which
            // keeps its meaning after it has been pasted elsewhere.
            rows.push_back(el("tr")(
                el("td").cls("func-error-ts")(text(relative_age(row.timestamp))),
                el("td").cls("func-error-code")(text(row.result_code)),
                el("td").cls("func-error-msg")(text(row.custom_dimensions)),
                el("td").cls("func-error-copy-cell")(
                    el("button")
                        .cls("func-error-copy-btn")
                        .attr("title", "Copy line")
                        .on_click(copy_text_to_clipboard(fmt::format(
                            "[{}] {} {}", row.timestamp, row.result_code, row.custom_dimensions)))(
                            text("⎘")))));
        }
        body = el("table").cls("func-error-table")(
            el("thead")(el("tr")(el("th")(text("Time")), el("th")(text("Code")),
                                 el("th")(text("Details")), el("th")())),
            el("tbody")(std::move(rows)));
    }
    return el("tr")
        .cls("func-error-detail-row")
        .key("drill")(el("td").attr("colspan", std::to_string(columns))(
            el("div").cls("func-error-detail-panel")(std::move(body))));
}

// The table has three columns, or six once the app has metrics. Cells and head are built
// separately under the same with_metrics condition, so a new column has to be added to both in the
// same order, and to the width given to error_drill_row.
Node function_table(const AzConfig& config, const FunctionsSignals& s, const FunctionApp& app,
                    const std::vector<FunctionDetail>& functions,
                    const std::vector<FunctionMetrics>& metrics) {
    const bool with_metrics = !metrics.empty();
    const ErrorDrill& drill = s.drill.get();
    std::vector<Node> rows;
    for (const auto& function : functions) {
        // Points into metrics, so it is good for this call only. The first entry with the
        // function's name wins; null means there is no entry.
        const FunctionMetrics* m = nullptr;
        for (const auto& entry : metrics) {
            if (entry.function_name == function.name) {
                m = &entry;
                break;
            }
        }
        std::vector<Node> cells;
        cells.push_back(el("td").cls("name-cell")(
            text(function.name),
            portal_button(azure::function_portal_url(config.subscription, config.resource_group,
                                                     app.name, function.name),
                          "Open this function's invocations in Azure Portal")));
        cells.push_back(
            el("td").cls("func-lang")(el("span").cls("func-lang-badge")(text(function.language))));
        cells.push_back(el("td")(function.is_disabled
                                     ? el("span").cls("badge-disabled")(text("Disabled"))
                                     : el("span").cls("badge-active")(text("Active"))));
        if (with_metrics) {
            if (m) {
                const bool has_errors = m->errors > 0;
                // App and function name together identify the drill, so functions of the same name
                // in two apps do not open each other's details.
                FunctionRef ref{app.name, function.name};
                cells.push_back(el("td").cls("func-td-num")(
                    el("span").cls("count-ok")(text(std::to_string(m->success)))));
                cells.push_back(el("td").cls("func-td-num")(
                    el("span")
                        .cls(has_errors ? "count-errors has-errors func-errors-btn"
                                        : "count-errors")
                        .attr("title", has_errors ? "Click to view error details" : "")
                        .on_click([config, s, ref, errors = m->errors](const Event&) {
                            toggle_error_drilldown(config, s, ref, errors);
                        })(text(std::to_string(m->errors) + (has_errors ? " ▾" : "")))));
                cells.push_back(el("td").cls("func-last-run")(text(relative_age(m->last_run))));
            } else {
                // Dashes rather than zeros set a function without an entry apart from one whose
                // entry counts 0. The three cells also keep the row as wide as the head.
                cells.push_back(el("td").cls("func-td-num")(el("span").cls("no-data")(text("—"))));
                cells.push_back(el("td").cls("func-td-num")(el("span").cls("no-data")(text("—"))));
                cells.push_back(el("td").cls("func-last-run")(text("—")));
            }
        }
        rows.push_back(el("tr")
                           .cls(function.is_disabled ? "data-row func-disabled" : "data-row")
                           .key("fn:" + function.name)(std::move(cells)));
        // The details go directly below the row of their function. The width is 6 for Function,
        // Language, Status, Success, Errors and Last Run, and 3 without the metrics columns.
        if (drill.open == FunctionRef{app.name, function.name}) {
            rows.push_back(error_drill_row(drill, with_metrics ? 6 : 3));
        }
    }
    std::vector<Node> head;
    head.push_back(el("th")(text("Function")));
    head.push_back(el("th")(text("Language")));
    head.push_back(el("th")(text("Status")));
    if (with_metrics) {
        head.push_back(el("th").cls("func-th-num")(text("Success")));
        head.push_back(el("th").cls("func-th-num")(text("Errors")));
        head.push_back(el("th")(text("Last Run")));
    }
    return el("table").cls("data-table")(el("thead")(el("tr")(std::move(head))),
                                         el("tbody")(std::move(rows)));
}

// Sums up one app's metrics. It is called for an app without metrics too, because the arguments of
// when are evaluated before the condition is looked at, so it has to cope with an empty vector.
Node summary(const std::vector<FunctionMetrics>& metrics) {
    const MetricsSummary sum = summarize_metrics(metrics);
    return el("div").cls("summary-bar")(
        el("span").cls("summary-item")(text(fmt::format("Total: {}", sum.total))),
        el("span").cls("summary-item count-ok")(text(fmt::format("Success: {}", sum.success))),
        el("span").cls(sum.errors > 0 ? "summary-item count-errors has-errors"
                                      : "summary-item count-errors")(
            text(fmt::format("Errors: {}", sum.errors))),
        el("span").cls("summary-item")(text("Rate: " + success_rate_label(sum))));
}

Node app_card(const AzConfig& config, const FunctionsSignals& s, const FunctionApp& app) {
    const auto& functions = functions_of(s.functions.get(), app.name);
    const auto& metrics = metrics_of(s.metrics.get(), app.name);
    const auto& list_errors = s.function_errors.get();
    const auto list_error = list_errors.find(app.name);
    Node functions_body = functions.empty()
                              ? el("div").cls("empty-small")(text("No functions discovered"))
                              : function_table(config, s, app, functions, metrics);
    if (list_error != list_errors.end()) {
        // Functions already known stay visible below the error. Without them the placeholder
        // replaces the body, since "No functions discovered" would be wrong for a listing that
        // failed.
        functions_body = ui::fragment(
            ui::nodes(el("div").cls("az-error")(
                          text("The functions could not be read: " + list_error->second)),
                      functions.empty() ? ui::placeholder() : std::move(functions_body)));
    }
    // An exact match: another state, or an empty one, shows the stopped mark, enables Start and
    // disables Stop. Restart and SyncTriggers are enabled either way.
    const bool running = app.state == "Running";
    // Capturing by reference works because this lambda is called only while app_card runs; the
    // click handler inside it outlives the call and so copies the signal, the name and the action.
    // tooltip must not be null, as its first character is read, and an empty one gives no title.
    auto action_button = [&](FunctionAppAction action, bool disabled, const char* tooltip) {
        return el("button")
            .cls("btn btn-small")
            .attr_if(disabled, "disabled")
            .attr_if(*tooltip != '\0', "title", tooltip)
            .on_click([pending = s.pending_action, name = app.name, action](const Event&) {
                // Nothing runs yet: a pending action makes FunctionsPanel show action_dialog,
                // which asks first.
                pending.set(PendingAction{name, action});
            })(text(std::string(action_label(action))));
    };
    return el("div")
        .cls("app-card")
        .key("app:" + app.name)(
            el("div").cls("card-header")(
                el("span").cls(running ? "func-state running" : "func-state stopped")(),
                el("h3").attr("title", app.name)(text(app.name)),
                el("span").cls("card-count")(text(fmt::format("{} functions", functions.size()))),
                portal_button(azure::portal_site_url(config.tenant, config.subscription,
                                                     config.resource_group, app.name),
                              "Open Function App in Azure Portal"),
                el("div").cls("func-lifecycle-actions")(
                    action_button(FunctionAppAction::Start, running, ""),
                    action_button(FunctionAppAction::Stop, !running, ""),
                    action_button(FunctionAppAction::Restart, false, ""),
                    action_button(FunctionAppAction::SyncTriggers, false,
                                  "Force the host to re-read trigger bindings without a full "
                                  "restart"))),
            std::move(functions_body), when(!metrics.empty(), summary(metrics)));
}

Node action_dialog(const AzConfig& config, const FunctionsSignals& s,
                   const PendingAction& pending) {
    const bool running = s.action_running.get();
    const auto& error = s.action_error.get();
    const std::string label(action_label(pending.action));
    // Built from the same config and pending action that the task receives, so the user sees the
    // command's arguments before confirming.
    const auto arguments = azure::functionapp_action_arguments(pending.action, config.subscription,
                                                               config.resource_group, pending.app);
    std::vector<Node> argument_spans;
    argument_spans.push_back(el("span").cls("func-arg")(text("az")));
    // value_or returns a temporary that the loop keeps alive. If no arguments could be built, az
    // stands alone.
    for (const auto& argument : arguments.value_or(std::vector<std::string>{}))
        argument_spans.push_back(el("span").cls("func-arg")(text(argument)));
    // The card stops the propagation of clicks; otherwise a click inside the dialog would bubble
    // up to the backdrop and close it.
    return el("div")
        .cls("modal-backdrop")
        .on_click([pending_signal = s.pending_action, running](const Event&) {
            // While the action runs the backdrop ignores clicks, just as Cancel is disabled, so
            // the dialog cannot be dismissed halfway.
            if (!running) pending_signal.set(std::nullopt);
        })(el("div")
               .cls("modal-card")
               .on_click(stop_propagation_handler())(
                   el("h3").cls("modal-title")(text(fmt::format("{} {}?", label, pending.app))),
                   el("p").cls("modal-body")(
                       text("This runs:"), el("br")(),
                       el("code")
                           .cls("func-argv")
                           .attr("title", argument_vector_text(
                                              arguments.value_or(std::vector<std::string>{})))(
                               std::move(argument_spans))),
                   when(error.has_value(), el("div").cls("az-error")(text(error.value_or("")))),
                   el("div").cls("modal-actions")(
                       el("button")
                           .cls("btn btn-small")
                           .attr_if(running, "disabled")
                           .on_click([pending_signal = s.pending_action](const Event&) {
                               pending_signal.set(std::nullopt);
                           })(text("Cancel")),
                       el("button")
                           .cls("btn btn-small btn-primary")
                           .attr_if(running, "disabled")
                           .on_click([config, s, pending](const Event&) {
                               // Raised before the spawn so that the disabled button keeps a
                               // second click from starting the action again; the error of an
                               // earlier attempt is cleared with it. The dialog never lowers the
                               // flag itself, so it stays locked until the task does.
                               s.action_running.set(true);
                               s.action_error.set(std::nullopt);
                               ui::spawn([config, s, pending] {
                                   return function_app_action_task(config, pending, s);
                               });
                           })(text(running ? "Running…" : label)))));
}

}  // namespace

// Reads the signals, picks one body and lays the dialog over it when an action is pending. The
// effect gets copies of config and of the signal bundle, as both are locals or references of this
// render.
Node FunctionsPanel(const FunctionsPanelProps& props) {
    const AzConfig& config = props.config;
    const FunctionsSignals s = use_functions_signals();
    ui::use_effect([config, s] { load_on_mount(config, s); });

    const auto& apps = s.func_apps.get();
    const auto& insights = s.app_insights_name.get();
    const auto& insights_error = s.insights_error.get();
    const bool metrics_loading = s.metrics_loading.get();
    const std::uint32_t days = s.metrics_days.get();

    std::vector<Node> range_options;
    for (const auto& [value, label] : kMetricsRanges) {
        range_options.push_back(el("option")
                                    .attr("value", std::to_string(value))
                                    .attr_if(value == days, "selected")(text(std::string(label))));
    }
    // Hidden until there are both a name and apps, the two things start_metrics_fetch needs.
    Node metrics_bar = when(
        insights.has_value() && !apps.empty(),
        el("div").cls("metrics-bar")(
            el("span").cls("panel-meta")(text("Metrics range:")),
            el("select")
                .cls("eg-select")
                .value(std::to_string(days))
                .on_change([days_signal = s.metrics_days](const Event& event) {
                    // A new range is only stored; it starts no fetch. The next metrics fetch or
                    // error drill-down reads it.
                    std::uint32_t parsed = 0;
                    const auto& v = event.value;
                    // The whole text has to be a number that fits: "30" gives 30, while "30d"
                    // stops before the end, an empty text or "-1" is invalid and 4294967296 is out
                    // of range. In those cases the range stays as it was.
                    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), parsed);
                    if (ec == std::errc() && end == v.data() + v.size() && !v.empty())
                        days_signal.set(parsed);
                })(std::move(range_options)),
            el("button")
                .cls("btn btn-small")
                .attr_if(metrics_loading, "disabled")
                .on_click([config, s](const Event&) { start_metrics_fetch(config, s); })(
                    text(metrics_loading ? "Loading..." : "Fetch Metrics"))));

    // One state wins, in this order: loading, error, cards, none found. An error therefore hides
    // cards even when apps are held, and "No function apps found" appears only after loading ended
    // without an error.
    Node body;
    if (s.loading.get()) {
        body = el("div").cls("loading-note")(text("Discovering function apps..."));
    } else if (const auto& error = s.error.get()) {
        body = el("div").cls("az-error")(text(*error));
    } else if (!apps.empty()) {
        std::vector<Node> cards;
        for (const auto& app : apps)
            cards.push_back(app_card(config, s, app));
        // An app left out of the metrics because its query failed is not an app without requests.
        const std::string unread = metrics_failed_line(s.metrics_failed.get());
        // A failed Application Insights lookup and a group that has none are told apart: the first
        // shows its error, the second a plain note. Neither hides the cards, which need no
        // metrics.
        body = ui::fragment(ui::nodes(
            insights_error
                ? el("div").cls("az-error")(
                      text("Application Insights could not be read: " + *insights_error))
                : when(!insights.has_value(), el("div").cls("panel-note")(text(
                                                  "No Application Insights found in this "
                                                  "resource group. Metrics are unavailable."))),
            when(!unread.empty(),
                 el("div").cls("az-error func-metrics-failed").attr("title", unread)(text(unread))),
            ui::fragment(std::move(cards))));
    } else {
        body = el("div").cls("empty-note")(text("No function apps found in this resource group."));
    }

    const auto& pending = s.pending_action.get();
    // pending is tested a second time inside the call because the arguments of when are evaluated
    // in either case, and dereferencing an empty optional is undefined behaviour.
    return el("div").cls("view-panel")(
        el("div").cls("view-header")(el("h2")(text("Function Apps")), std::move(metrics_bar)),
        std::move(body),
        when(pending.has_value(),
             pending ? action_dialog(config, s, *pending) : ui::placeholder()));
}

}  // namespace zolm::features
