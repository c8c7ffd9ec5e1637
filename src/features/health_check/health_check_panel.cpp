/*
 * Shows two independent health checks, one for app settings and one for managed identities, each
 * with its own running, result and error signals. An effect starts both after the first render,
 * and each card's button starts its own check again. A start function marks the check as running,
 * clears the old error and spawns a task that is given the signals. When results are present, the
 * render condenses them into a summary, shown as a line of counts and a table of rows.
 */
#include "features/health_check/health_check_panel.hpp"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/text.hpp"
#include "features/common/refresh_button.hpp"
#include "features/health_check/health_check_state.hpp"
#include "features/health_check/health_check_tasks.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;
using ui::when;

namespace {

Node rerun_button(bool running, std::function<void()> start) {
    return refresh_button("Re-run", running, std::move(start));
}

// Passed and failed are shown even at zero, so a finished check with nothing to report still has a
// visible result. The unreadable count appears when there is one, so that a read that failed is
// not taken for a pass.
Node summary_line(const CheckSummary& summary, bool with_identity) {
    return el("div").cls("summary-bar")(
        el("span").cls("summary-item count-ok")(text(fmt::format("Passed: {}", summary.passed))),
        el("span").cls(summary.failed > 0 ? "summary-item count-errors has-errors"
                                          : "summary-item count-errors")(
            text(fmt::format("Failed: {}", summary.failed))),
        when(summary.unreadable > 0, el("span").cls("summary-item count-errors has-errors")(text(
                                         fmt::format("Could not read: {}", summary.unreadable)))),
        when(with_identity && summary.no_identity > 0,
             el("span").cls("summary-item")(
                 text(fmt::format("No managed identity: {}", summary.no_identity)))));
}

Node check_table(const CheckSummary& summary, const char* key_heading, bool mono_key) {
    // With nothing to list, the counts above stand alone and no empty table heading is drawn.
    if (summary.rows.empty()) return ui::placeholder();
    std::vector<Node> body;
    for (const auto& row : summary.rows) {
        // One app can have many rows, so the key joins the app, the setting or principal, and the
        // kind of row. The line breaks keep the parts apart: without them, app "a" with key "bc"
        // and app "ab" with key "c" would give the same key.
        body.push_back(
            el("tr")
                .key(row.app + "\n" + row.key + "\n" + (row.unreadable ? "unreadable" : "issue"))
                .cls(row.unreadable ? "data-row health-unreadable" : "data-row")(
                    el("td").cls("name-cell")(text(row.app)),
                    mono_key ? el("td").cls("health-mono")(text(row.key)) : el("td")(text(row.key)),
                    el("td")(text(row.issue)), el("td").cls("health-mono")(text(row.fix))));
    }
    return el("table").cls("data-table")(
        el("thead")(el("tr")(el("th")(text("App")), el("th")(text(key_heading)),
                             el("th")(text("Issue")), el("th")(text("Fix")))),
        el("tbody")(std::move(body)));
}

}  // namespace

Node HealthCheckPanel(const HealthCheckPanelProps& props) {
    // The members are created inside braces, which C++ evaluates from left to right, so the hooks
    // run in the same order on each render. Function arguments would not give that guarantee.
    const CheckSignals<SettingsReport> settings{ui::use_signal(false),
                                                ui::use_signal(std::optional<SettingsReport>{}),
                                                ui::use_signal(std::optional<std::string>{})};
    const CheckSignals<std::vector<IdentityCheck>> identity{
        ui::use_signal(false), ui::use_signal(std::optional<std::vector<IdentityCheck>>{}),
        ui::use_signal(std::optional<std::string>{})};

    const records::AzConfig& config = props.config;
    // Captures copies of the profile's values and of the signals, not the props, because the
    // effect and the button call this after the render has returned.
    auto start_app_settings_check = [settings, subscription = config.subscription,
                                     resource_group = config.resource_group,
                                     store = config.app_config_store] {
        // Running is set and the old error cleared before the task is spawned, so neither write
        // can undo what the task reports. The earlier results are left alone here, so the last
        // table can stay on screen during a re-run.
        settings.running.set(true);
        settings.error.set(std::nullopt);
        ui::spawn(
            [=] { return app_settings_check_task(subscription, resource_group, store, settings); });
    };
    auto start_identity_auth_check = [identity, subscription = config.subscription,
                                      resource_group = config.resource_group] {
        identity.running.set(true);
        identity.error.set(std::nullopt);
        ui::spawn([=] { return identity_auth_check_task(subscription, resource_group, identity); });
    };
    // Reads no signal: runs once, after the first render.
    ui::use_effect([=] {
        start_app_settings_check();
        start_identity_auth_check();
    });

    // These reads subscribe the panel to both checks, so either one can finish first and fill its
    // card without waiting for the other.
    const bool settings_running = settings.running.get();
    const auto& settings_error = settings.error.get();
    const auto& settings_results = settings.results.get();
    const bool identity_running = identity.running.get();
    const auto& identity_error = identity.error.get();
    const auto& identity_results = identity.results.get();

    // Remains an empty node until the first results arrive. Results and error are handled
    // separately, so a card can show an error above the results of an earlier run.
    Node settings_body;
    if (settings_results) {
        // The resource group plays no part in the counts; it is passed on to be written into the
        // fix commands.
        const CheckSummary summary = summarize_settings(*settings_results, config.resource_group);
        settings_body = ui::fragment(
            ui::nodes(summary_line(summary, false), check_table(summary, "Key", false)));
    }
    Node identity_body;
    if (identity_results) {
        const CheckSummary summary = summarize_identities(*identity_results);
        identity_body = ui::fragment(
            ui::nodes(summary_line(summary, true), check_table(summary, "Principal ID", true)));
    }

    // The arguments of when are built even if its condition is false, so the error texts use
    // value_or; reading an empty optional directly would be undefined behaviour. The store name is
    // trimmed before the test, so one made of blanks gets the same note as none at all.
    return el("div").cls("view-panel")(
        el("div").cls("view-header")(el("h2")(text("Health Checks"))),
        el("div").cls("panel-note")(
            text("Runs live against Azure — no local scripts, no cached expectations. Re-fetches "
                 "current state on open and on demand.")),
        el("div").cls("app-card")(
            el("div").cls("card-header")(el("h3")(text("App Settings Check")),
                                         rerun_button(settings_running, start_app_settings_check)),
            when(trim(config.app_config_store).empty(),
                 el("div").cls("panel-note")(
                     text("No App Configuration store set on this profile — this check will only "
                          "flag Key Vault resolution failures and partial-literal connection "
                          "strings, not value drift."))),
            when(settings_error.has_value(),
                 el("div").cls("az-error")(text(settings_error.value_or("")))),
            std::move(settings_body)),
        el("div").cls("app-card")(
            el("div").cls("card-header")(el("h3")(text("Managed Identity Auth Check")),
                                         rerun_button(identity_running, start_identity_auth_check)),
            when(identity_error.has_value(),
                 el("div").cls("az-error")(text(identity_error.value_or("")))),
            std::move(identity_body)));
}

}  // namespace zolm::features
