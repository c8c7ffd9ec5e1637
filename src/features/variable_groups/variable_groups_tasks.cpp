#include "features/variable_groups/variable_groups_tasks.hpp"

#include <utility>

#include <fmt/format.h>

#include "base/text.hpp"
#include "features/common/job_outcome.hpp"
#include "records/activity_log.hpp"
#include "services/azure/app_settings.hpp"
#include "services/azure/devops.hpp"
#include "services/pipeline_scan.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

using records::ActivityLevel;

// The groups, the store's values and the workspace scan, one after another. Only a failed group
// list fails the read; a store or workspace that cannot be read keeps every row from being safe.
Result<VariableCleanup> read_variable_cleanup(const records::AzConfig& config) {
    auto groups = azure::list_variable_groups(config.devops_org, config.devops_project);
    if (!groups) return Error{groups.error()};
    VariableCleanup cleanup;
    azure::SettingMap app_config;
    const std::string store(trim(config.app_config_store));
    if (store.empty()) {
        cleanup.app_config_problem =
            "No App Configuration store is set on this profile, so no value can be compared.";
    } else if (auto values = azure::list_app_config_values(config.subscription, store); values) {
        app_config = std::move(values).value();
    } else {
        cleanup.app_config_problem = fmt::format(
            "App Configuration store '{}' could not be read: {}", store, values.error());
    }
    auto scan = services::scan_pipeline_variables(config.local_dir);
    cleanup.scan_complete = scan.complete;
    cleanup.scan_problems = std::move(scan.problems);
    cleanup.rows = cleanup_rows(groups.value(), app_config, scan.names);
    return cleanup;
}

void finish_load(const VariableGroupsSignals& s, VariableCleanup cleanup) {
    s.selected.set(prune_selection(s.selected.peek(), cleanup));
    s.cleanup.set(std::move(cleanup));
}

ui::Task load_variable_groups_task(VariableGroupsSignals s, records::AzConfig config) {
    auto read = ui::blocking([config] { return read_variable_cleanup(config); });
    auto cleanup = job_outcome(co_await read);
    if (cleanup) {
        finish_load(s, std::move(cleanup).value());
    } else {
        s.error.set(cleanup.error());
    }
    s.loading.set(false);
}

ui::Task delete_group_variables_task(VariableGroupsSignals s, records::AzConfig config,
                                     VariableSelection wanted) {
    auto end_run = [&](std::optional<std::string> failure) {
        if (failure) s.delete_error.set(std::move(failure));
        s.deleting.set(false);
        s.show_confirm.set(false);
        start_variable_groups_load(s, config);
    };
    // What was safe when the list was drawn may not be now: read everything again.
    auto read = ui::blocking([config] { return read_variable_cleanup(config); });
    auto fresh = job_outcome(co_await read);
    if (!fresh) {
        s.delete_error.set("Could not check the variables again before deleting: " + fresh.error());
        s.deleting.set(false);
        co_return;
    }
    const VariableCleanup cleanup = std::move(fresh).value();
    for (const auto& key : wanted) {
        const auto* row = find_row(cleanup, key);
        if (row && safe_to_delete(*row, cleanup)) continue;
        records::log_activity(ActivityLevel::Warn, "Skipped variable-group variable",
                              variable_label(cleanup, key), "no longer safe to delete");
    }
    finish_load(s, cleanup);

    for (const auto& key : prune_selection(wanted, cleanup)) {
        const std::string label = variable_label(cleanup, key);
        auto job = ui::blocking([config, key] {
            return azure::delete_variable_group_variable(config.devops_org, config.devops_project,
                                                         key.first, key.second);
        });
        auto done = job_outcome(co_await job);
        if (!done) {
            records::log_activity(ActivityLevel::Error, "Delete variable failed", label,
                                  done.error());
            end_run(label + ": " + done.error());
            co_return;
        }
        records::log_activity(ActivityLevel::Info, "Deleted variable-group variable", label, "");
        VariableSelection left = s.selected.peek();
        left.erase(key);
        s.selected.set(std::move(left));
    }
    end_run(std::nullopt);
}

}  // namespace

bool devops_configured(const records::AzConfig& config) {
    return !trim(config.devops_org).empty() && !trim(config.devops_project).empty();
}

void start_variable_groups_load(const VariableGroupsSignals& s, const records::AzConfig& config) {
    if (!devops_configured(config)) {
        s.loading.set(false);
        return;
    }
    s.loading.set(true);
    s.error.set(std::nullopt);
    ui::spawn([s, config] { return load_variable_groups_task(s, config); });
}

void start_variable_deletion(const VariableGroupsSignals& s, const records::AzConfig& config) {
    s.deleting.set(true);
    s.delete_error.set(std::nullopt);
    ui::spawn([s, config, wanted = s.selected.peek()] {
        return delete_group_variables_task(s, config, wanted);
    });
}

}  // namespace zolm::features
