#include "features/variable_groups/variable_groups_panel.hpp"

#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "features/common/az_confirm_dialog.hpp"
#include "features/common/refresh_button.hpp"
#include "features/variable_groups/variable_groups_state.hpp"
#include "features/variable_groups/variable_groups_tasks.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

Node badge(const char* cls, const char* label) {
    return el("span").cls(cls)(text(label));
}

Node cleanup_row(const VariableCleanupRow& row, const VariableCleanup& cleanup,
                 const ui::Signal<VariableSelection>& selected) {
    const VariableKey key{row.group_id, row.name};
    Node tick;
    if (safe_to_delete(row, cleanup)) {
        tick = el("input")
                   .attr("type", "checkbox")
                   .checked(selected.get().contains(key))
                   .on_change([selected, key](const Event& e) {
                       VariableSelection next = selected.peek();
                       if (e.checked) {
                           next.insert(key);
                       } else {
                           next.erase(key);
                       }
                       selected.set(std::move(next));
                   })();
    }
    Node in_store = row.is_secret       ? badge("no-data", "secret")
                    : row.in_app_config ? badge("badge-active", "yes")
                                        : badge("no-data", "no");
    Node matches = row.is_secret       ? badge("no-data", "—")
                   : row.value_matches ? badge("badge-active", "yes")
                                       : badge("no-data", "no");
    Node referenced =
        row.referenced ? badge("count-errors has-errors", "yes") : badge("no-data", "no");
    return el("tr")
        .cls("data-row")
        .key(std::to_string(row.group_id) + "\n" + row.name)(
            el("td")(std::move(tick)), el("td")(text(row.group)),
            el("td").cls("name-cell")(text(row.name)), el("td")(std::move(in_store)),
            el("td")(std::move(matches)), el("td")(std::move(referenced)));
}

// Why nothing can be offered for deletion, when that is so.
Node blocked_note(const VariableCleanup& cleanup) {
    std::vector<Node> lines;
    if (cleanup.app_config_problem) {
        lines.push_back(el("li").key("store")(text(*cleanup.app_config_problem)));
    }
    if (!cleanup.scan_complete) {
        for (std::size_t i = 0; i < cleanup.scan_problems.size(); ++i) {
            lines.push_back(
                el("li").key("scan" + std::to_string(i))(text(cleanup.scan_problems[i])));
        }
    }
    if (lines.empty()) return ui::placeholder();
    return el("div").cls("az-error vg-blocked")(text("No variable is marked safe to delete:"),
                                                el("ul")(std::move(lines)));
}

}  // namespace

Node VariableGroupsPanel(const VariableGroupsPanelProps& props) {
    const VariableGroupsSignals s{
        ui::use_signal(true),
        ui::use_signal(std::optional<std::string>{}),
        ui::use_signal(VariableCleanup{}),
        ui::use_signal(VariableSelection{}),
        ui::use_signal(false),
        ui::use_signal(std::optional<std::string>{}),
        ui::use_signal(false),
    };
    const auto& config = props.config;
    const bool configured = devops_configured(config);
    // Reads no signal, so it runs once, after the first render.
    ui::use_effect([s, config] { start_variable_groups_load(s, config); });

    const bool loading = s.loading.get();
    const auto& cleanup = s.cleanup.get();
    const auto& selected = s.selected.get();
    Node body;
    if (!configured) {
        body = el("div").cls("panel-note")(
            text("No Azure DevOps org/project set on this profile — edit the profile to add them. "
                 "Requires the `azure-devops` CLI extension (`az extension add --name "
                 "azure-devops`)."));
    } else {
        Node content;
        if (loading) {
            content = el("div").cls("loading-note")(text("Loading variable groups…"));
        } else if (const auto& failure = s.error.get()) {
            content = el("div").cls("az-error")(text(*failure));
        } else if (cleanup.rows.empty()) {
            content =
                el("div").cls("empty-note")(text("No variable groups found in this project."));
        } else {
            std::size_t safe = 0;
            std::vector<Node> rows;
            for (const auto& row : cleanup.rows) {
                if (safe_to_delete(row, cleanup)) ++safe;
                rows.push_back(cleanup_row(row, cleanup, s.selected));
            }
            Node picked;
            if (!selected.empty()) {
                picked =
                    ui::fragment(ui::nodes(el("span").cls("summary-item")(
                                               text(fmt::format("{} selected", selected.size()))),
                                           el("button")
                                               .cls("btn btn-small btn-primary")
                                               .on_click([show = s.show_confirm](const Event&) {
                                                   show.set(true);
                                               })(text("Delete selected…"))));
            }
            content = ui::fragment(ui::nodes(
                blocked_note(cleanup),
                el("div").cls("summary-bar")(
                    el("span").cls("summary-item")(
                        text(fmt::format("{} variables across groups", cleanup.rows.size()))),
                    el("span").cls("summary-item count-ok")(
                        text(fmt::format("{} safe to delete", safe))),
                    std::move(picked)),
                el("table").cls("data-table")(
                    el("thead")(
                        el("tr")(el("th")(), el("th")(text("Group")), el("th")(text("Variable")),
                                 el("th")(text("In App Config?")), el("th")(text("Values match?")),
                                 el("th")(text("Referenced in pipeline?")))),
                    el("tbody")(std::move(rows)))));
        }
        body = ui::fragment(ui::nodes(
            el("div").cls("panel-note")(text(
                "\"Safe to delete\" means: present in App Configuration with a matching value, "
                "and not referenced as $(VarName), ${{ variables.VarName }} or "
                "$[variables.VarName] anywhere under the profile's local workspace path. Secrets "
                "are never auto-flagged since their values can't be compared.")),
            std::move(content)));
    }

    Node dialog;
    if (s.show_confirm.get()) {
        std::vector<std::string> items;
        for (const auto& key : selected)
            items.push_back(variable_label(cleanup, key));
        dialog = az_confirm_dialog(AzConfirmDialog{
            .title = fmt::format("Delete {} variable(s)?", selected.size()),
            .intro = "This runs, once per variable:",
            .command = fmt::format("az pipelines variable-group variable delete --group-id <id> "
                                   "--name <name> --organization {} --project {} --yes",
                                   config.devops_org, config.devops_project),
            .items = std::move(items),
            .error = s.delete_error.get(),
            .running = s.deleting.get(),
            .action = "Delete",
            .running_action = "Deleting…",
            .on_cancel = [show = s.show_confirm] { show.set(false); },
            .on_confirm = [s, config] { start_variable_deletion(s, config); },
        });
    }

    return el("div").cls("view-panel")(
        el("div").cls("view-header")(
            el("h2")(text("Variable Group Cleanup")),
            ui::when(configured,
                     refresh_button("Refresh", loading,
                                    [s, config] { start_variable_groups_load(s, config); }))),
        std::move(body), std::move(dialog));
}

}  // namespace zolm::features
