// The Workflows tab: one row per step with its newest run, link and figures; the expanded step's
// runs (all or only the failed ones) and the run log of the chosen run with its actions.

#include <fmt/format.h>

#include "base/clock.hpp"
#include "features/chain_detail/chain_detail_signals.hpp"
#include "features/common/click_handlers.hpp"
#include "features/common/portal_button.hpp"
#include "features/common/time_labels.hpp"
#include "services/azure/portal_links.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

Node span(std::string cls, std::string content) {
    return el("span").cls(std::move(cls))(text(std::move(content)));
}

// Toggles the runs below a step row. Only one workflow name is held as expanded, so opening B
// while A is open closes A by overwriting it. Two steps that share a workflow open and close
// together.
void step_row_click(const DetailRef& st, const std::string& workflow,
                    const std::string& latest_name) {
    if (latest_name.empty()) return;  // nothing to show below the row
    // Collapsing clears only the expanded name. The selected run and the actions already loaded
    // stay in their maps.
    if (st->expanded_step.peek() == workflow) {
        st->expanded_step.set(std::nullopt);
        return;
    }
    st->expanded_step.set(workflow);
    // Overwrites an earlier choice: a user who picked an older run, collapsed the row and opened
    // it again lands on the newest run, not on the one picked before.
    st->selected_runs.update([&](auto& all) { all.insert_or_assign(workflow, latest_name); });
    // Cheap to call on every opening: load_run_actions returns at once when this run's actions are
    // already held or are being loaded.
    load_run_actions(st, workflow, latest_name);
}

Node workflow_portal_button(const DetailState& st, const std::string& workflow) {
    const auto& config = st.session.config;
    // Read with get, not peek, so that the link is built again once the site location becomes
    // known. Until then `where` stays empty and the URL is made without it.
    const auto& location = st.session.site_location.get();
    std::optional<std::string_view> where;
    if (location) where = *location;
    // Its click stops there: the row must neither expand nor collapse.
    return portal_button(
        azure::workflow_portal_url(config.tenant, config.subscription, config.resource_group,
                                   config.app_name, workflow, where),
        "Open this workflow in the Azure Portal");
}

// Builds the row of one step. `kpis` may be null when the workflow has no figures and is handed on
// as such; `index` is the step's position in the chain, which the link text depends on.
Node step_row(const DetailRef& st, std::size_t index, const records::StepDetail& step,
              const services::RunKpis* kpis) {
    const auto& runs = st->workflow_runs.get();
    const auto* latest = latest_run(runs, step.workflow);
    // A run without a name cannot be opened, because the name is the key under which the selection
    // and the actions are kept. Such a row gets no arrow, and step_row_click ignores its click.
    const bool expandable = latest && !latest->name.empty();
    const bool expanded = st->expanded_step.get() == step.workflow;
    const auto& errors = st->run_errors.get();
    const auto error = errors.find(step.workflow);

    std::vector<Node> name;
    // A long name is cut short; its title keeps it whole, and the link beside it stays in view.
    name.push_back(el("span")
                       .cls("step-name")
                       .attr("title", step.workflow)(text(
                           expandable ? (expanded ? "▼ " : "▶ ") + step.workflow : step.workflow)));
    name.push_back(workflow_portal_button(*st, step.workflow));
    // A failed read is shown where its figures are, which stay those of the last good read.
    if (error != errors.end()) {
        name.push_back(
            el("span").cls("step-read-error").attr("title", error->second)(text("⚠ read failed")));
    }

    std::vector<Node> cells;
    cells.push_back(span("col col-status", std::string(step_status_icon(latest))));
    cells.push_back(el("span").cls("col col-name")(std::move(name)));
    cells.push_back(span(fmt::format("col col-link {}", link_class(step.link_type)),
                         link_text(step.link_type, index)));
    // The cells come by value from figure_cells and live until the loop ends, so their strings can
    // be moved out.
    for (auto& cell : figure_cells(kpis))
        cells.push_back(span(std::move(cell.cls), std::move(cell.text)));
    // An optional cell: it is added only when the step's trigger yields one, between the figures
    // and the last run.
    if (auto eg = event_grid_cell(step.trigger_info, st->session.eventgrid_links.get())) {
        cells.push_back(el("span").cls("col col-eg").attr("title", eg->title)(text(eg->text)));
    }
    cells.push_back(span("col col-run",
                         latest ? clock_time_label(latest->start_time, system_local_clock()) : ""));

    // The expanded style is tested first, since an expanded row is as a rule expandable as well.
    const char* cls = expanded ? "step-row step-row-expanded"
                               : (expandable ? "step-row step-row-clickable" : "step-row");
    // The handler keeps copies of the workflow and the run name, because `step` and `latest` point
    // into data that a later check may replace before the click. No latest run becomes an empty
    // name, which step_row_click takes as nothing to open.
    return el("div").cls(cls).on_click(
        [st, workflow = step.workflow, latest_name = latest ? latest->name : std::string()](
            const Event&) { step_row_click(st, workflow, latest_name); })(std::move(cells));
}

// One run in the expanded list. A click makes it the selected run of its workflow and loads its
// actions; run_row_class gets the selected name so that the row can be told apart.
Node run_row(const DetailRef& st, const std::string& workflow, const azure::WorkflowRun& run,
             const std::string& selected) {
    return el("div")
        .cls(run_row_class(run, selected))
        .attr("title", run_row_title(run))
        .on_click([st, workflow, name = run.name](const Event& e) {
            e.stop_propagation();
            // The choice is stored per workflow, so picking a run here leaves the choices made
            // under other steps alone.
            st->selected_runs.update([&](auto& all) { all.insert_or_assign(workflow, name); });
            load_run_actions(st, workflow, name);
        })(span("rcol rcol-status", std::string(run_status_icon(run.status))),
           span("rcol rcol-start", relative_time_label(run.start_time)),
           span("rcol rcol-dur", run_duration_text(run)), span("rcol rcol-id", run.name));
}

// An action without an error still gets its error cell, left blank, so the columns line up with
// the header.
Node action_row(const azure::RunAction& action) {
    return el("div").cls(action_row_class(action.status))(
        span("acol acol-status", std::string(action_status_icon(action.status))),
        el("span").cls("acol acol-name").attr("title", action.name)(text(action.name)),
        span("acol acol-error", action.error.value_or("")));
}

// Shows the log of the selected run in one of three states: loading, no actions, or the table. The
// actions are looked up by workflow and run name together, the same key load_run_actions stores
// them under.
Node run_log(const DetailState& st, const std::string& workflow,
             const std::vector<azure::WorkflowRun>& all, const std::string& selected) {
    const std::pair key{workflow, selected};
    // Compares the whole key, so a load of some other run does not put the loading text here. With
    // nothing loading, the empty optional equals no key.
    const bool loading = st.actions_loading.get() == key;
    const auto& loaded = st.run_actions.get();
    const auto found = loaded.find(key);
    // Static so that the reference below can bind to an empty list without copying the loaded one.
    static const std::vector<azure::RunAction> kNone;
    const auto& actions = found == loaded.end() ? kNone : found->second;

    Node meta = ui::placeholder();
    // Status and start time come from the full sample. A selected run that is no longer in it
    // leaves the placeholder, while its id and any loaded actions are still shown.
    for (const auto& run : all) {
        if (run.name != selected) continue;
        meta = span("run-log-meta", fmt::format("{} {} · {}", run_status_icon(run.status),
                                                run.status, relative_time_label(run.start_time)));
        break;
    }
    const std::string badge = failed_actions_badge(actions);

    Node body = ui::placeholder();
    if (loading) {
        body = el("div").cls("actions-loading")(text("Loading run log…"));
    } else if (actions.empty()) {
        body = el("div").cls("actions-loading")(text("No actions found for this run"));
    } else {
        std::vector<Node> rows;
        rows.push_back(el("div").cls("actions-header")(
            el("span").cls("acol acol-status").attr("title", "Action status")(),
            span("acol acol-name", "Action"), span("acol acol-error", "Error")));
        // The position is part of the key because action names may repeat: two actions named Send
        // at 0 and 3 become "0:Send" and "3:Send".
        for (std::size_t i = 0; i < actions.size(); ++i)
            rows.push_back(action_row(actions[i]).key(fmt::format("{}:{}", i, actions[i].name)));
        body = el("div").cls("actions-table")(std::move(rows));
    }
    return el("div").cls("run-log-section")(
        el("div").cls("run-log-title")(
            span("run-log-heading", "Run log"), std::move(meta),
            el("span").cls("run-log-id").attr("title", "Run id")(text(selected)),
            ui::when(!badge.empty(), span("run-log-badge", badge))),
        std::move(body));
}

// The panel under an expanded step: the filter chips, the list of runs and the log of the selected
// run. The filter is one flag for the whole view, so it stays as set when another step is opened.
Node expansion(const DetailRef& st, const std::string& workflow) {
    const auto& runs = st->workflow_runs.get();
    static const std::vector<azure::WorkflowRun> kNone;
    const auto found = runs.find(workflow);
    const auto& all = found == runs.end() ? kNone : found->second;
    const bool failed_only = st->failed_runs_only.get();
    // Worked out even when all runs are listed, because the Failed chip shows its count either
    // way. With 20 runs of which 3 failed, the chips read "All · 20" and "Failed · 3".
    const auto failed = listed_runs(all, true);
    const auto& listed = failed_only ? failed : all;
    const auto& selections = st->selected_runs.get();
    const auto chosen = selections.find(workflow);
    // Empty when no run was chosen for this workflow; no row then matches as selected.
    const std::string selected = chosen == selections.end() ? "" : chosen->second;

    Node list = ui::placeholder();
    if (listed.empty()) {
        list = el("div").cls("actions-loading")(
            text(failed_only ? "No failed runs in sample" : "No runs in sample"));
    } else {
        std::vector<Node> rows;
        rows.push_back(el("div").cls("runs-header")(
            el("span").cls("rcol rcol-status").attr("title", "Run status")(),
            span("rcol rcol-start", "Started"), span("rcol rcol-dur", "Duration"),
            span("rcol rcol-id", "Run ID")));
        // Keyed by run name rather than position, so a row keeps its identity when newer runs push
        // it down the list.
        for (const auto& run : listed)
            rows.push_back(run_row(st, workflow, run, selected).key(run.name));
        list = el("div").cls("runs-table")(std::move(rows));
    }
    // The log is given `all`, not `listed`: a succeeded run that the Failed filter hides from the
    // list keeps its status and start time in the log.
    return el("div").cls("actions-panel")(
        el("div").cls("runs-bar")(
            span("runs-label", "Runs"),
            el("button")
                .cls(failed_only ? "runs-chip" : "runs-chip runs-chip-current")
                .attr("title", "Show every run in the sample")
                .on_click([st](const Event& e) {
                    e.stop_propagation();
                    st->failed_runs_only.set(false);
                })(text(fmt::format("All · {}", all.size()))),
            el("button")
                .cls(failed_only ? "runs-chip runs-chip-bad runs-chip-current"
                                 : "runs-chip runs-chip-bad")
                .attr("title", "Show only failed runs")
                .on_click([st](const Event& e) {
                    e.stop_propagation();
                    st->failed_runs_only.set(true);
                })(text(fmt::format("Failed · {}", failed.size())))),
        std::move(list), run_log(*st, workflow, all, selected));
}

}  // namespace

// Lays out the header, then each step's row, and straight after it the runs panel if its workflow
// is expanded. The panel is a sibling of the row, not a child.
Node steps_table(const DetailRef& st, const StepKpis& kpis) {
    std::vector<Node> rows;
    rows.push_back(el("div").cls("steps-header")(
        span("col col-status", "Status"), span("col col-name", "Workflow"),
        span("col col-link", "Link"),
        el("span")
            .cls("col col-rate")
            .attr("title", "Success rate over the sampled run history")(text("Success")),
        el("span")
            .cls("col col-runs")
            .attr("title", "Succeeded / total runs in the sample")(text("Runs")),
        el("span").cls("col col-dur").attr("title", "Average run duration")(text("Avg")),
        el("span")
            .cls("col col-streak")
            .attr("title", "Consecutive recent failures")(text("Streak")),
        span("col col-run", "Last Run")));
    const auto& expanded = st->expanded_step.get();
    const auto& steps = st->chain.steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        const services::RunKpis* figures = nullptr;
        // Figures are matched by workflow name, so two steps with the same workflow show the same
        // ones. The pointer refers into `kpis`, which outlives the loop; without a match it stays
        // null.
        for (const auto& [workflow, k] : kpis) {
            if (workflow == step.workflow) {
                figures = &k;
                break;
            }
        }
        // A workflow may stand at two steps: the position keeps the keys apart.
        const std::string key = fmt::format("{}:{}", i, step.workflow);
        rows.push_back(step_row(st, i, step, figures).key(key));
        // The suffix keeps the panel's key apart from its row's: "2:orders" for the row,
        // "2:orders:runs" for the panel.
        if (expanded == step.workflow)
            rows.push_back(expansion(st, step.workflow).key(key + ":runs"));
    }
    return el("div").cls("steps-table")(std::move(rows));
}

}  // namespace zolm::features
