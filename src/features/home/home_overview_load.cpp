/*
 * Reads the Home tab's figures from Azure in one coroutine, one blocking job after another:
 * resource health, the Function App list with the drift and role checks built on it, then the
 * month's cost. Each figure goes to its signal as soon as its reads are done, and a failed read
 * leaves the figure shown before it in place. Error lines gather in a local list and are published
 * together at the end. The loading signal joins the two halves: the starter raises it before
 * spawning the task, and the task lowers it as its last step.
 */
#include "features/home/home_overview_load.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "base/clock.hpp"
#include "base/text.hpp"
#include "features/common/app_setting_checks.hpp"
#include "features/common/job_outcome.hpp"
#include "records/function_app.hpp"
#include "services/azure/app_settings.hpp"
#include "services/azure/azure_resource_health.hpp"
#include "services/azure/function_apps.hpp"
#include "services/azure/role_assignments.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

// The first line of a failure, for the error line under the notices.
std::string failure_line(std::string_view what, std::string_view text) {
    return fmt::format("{}: {}", what, home_error_first_line(text));
}

// How the last read of one kind went, written as soon as it is known: a tile waits for no later
// read to stop showing it as under way.
void note_read(const HomeOverviewSignals& overview,
               std::optional<std::string> OverviewFailures::*read,
               std::optional<std::string> failure) {
    // Changes one member in a copy of the whole struct, so what the other reads noted stays.
    // Nothing suspends between the peek and the set, so no other note can slip in between and be
    // lost.
    OverviewFailures failures = overview.failures.peek();
    failures.*read = std::move(failure);
    overview.failures.set(std::move(failures));
}

// Takes both arguments by value: the coroutine outlives the call that starts it, and references
// could dangle after the first co_await.
ui::Task home_overview_load_task(records::AzConfig config, HomeOverviewSignals overview) {
    std::vector<std::string> errors;
    // Trimmed first, so a store name of nothing but blanks counts as no store and its values are
    // not read.
    const std::string store(trim(config.app_config_store));

    auto health_job = ui::blocking([config] {
        return azure::list_resource_health(config.subscription, config.resource_group);
    });
    if (auto health = job_outcome(co_await health_job)) {
        const auto& rows = health.value();
        overview.unhealthy_resources.set(std::pair{unhealthy_resource_count(rows), rows.size()});
        // Set only on success, so after a failed read the time still belongs to the figures on
        // show.
        overview.resource_health_at.set(unix_seconds_now());
        note_read(overview, &OverviewFailures::resources, std::nullopt);
    } else {
        errors.push_back(failure_line("Resource health", health.error()));
        note_read(overview, &OverviewFailures::resources, home_error_first_line(health.error()));
    }

    auto apps_job = ui::blocking(
        [config] { return azure::list_function_apps(config.subscription, config.resource_group); });
    auto apps = job_outcome(co_await apps_job);
    if (!apps) {
        // Without the list neither figure is known: they keep what they showed.
        errors.push_back(failure_line("Function Apps (config drift, RBAC gaps)", apps.error()));
        note_read(overview, &OverviewFailures::function_apps, home_error_first_line(apps.error()));
        // The App Configuration values are not read on this path, so a failure left from an
        // earlier load is cleared.
        note_read(overview, &OverviewFailures::app_config, std::nullopt);
    } else {
        const std::vector<records::FunctionApp>& list = apps.value();
        note_read(overview, &OverviewFailures::function_apps, std::nullopt);

        // Stays empty both when no store is set and when its read fails; values_failure tells the
        // two apart. The drift checks run in either case.
        std::optional<azure::SettingMap> values;
        std::optional<std::string> values_failure;
        if (!store.empty()) {
            auto values_job = ui::blocking([config, store] {
                return azure::list_app_config_values(config.subscription, store);
            });
            if (auto read = job_outcome(co_await values_job)) {
                values = std::move(read).value();
            } else {
                errors.push_back(failure_line("App Configuration", read.error()));
                values_failure = home_error_first_line(read.error());
            }
        }

        // Every listed app counts as a read from the start. With 5 apps, one unreadable and the
        // others showing 3 drifting settings in all, this ends as count 3, reads 5, left out 1.
        PartialCount drift{0, list.size(), 0};
        for (const auto& app : list) {
            auto drift_job = app_setting_checks_job(config.subscription, config.resource_group,
                                                    app.name, values);
            const AppSettingChecks app_checks =
                app_setting_checks_outcome(app.name, co_await drift_job);
            // Unread settings are not "no settings": every expected key would count as drift.
            if (!app_checks.read_error) {
                // Counts settings, not apps: one app with three drifting settings adds 3.
                for (const auto& row : app_checks.checks)
                    drift.count += is_setting_drift(row.check.status) ? 1 : 0;
            } else {
                ++drift.left_out;
                errors.push_back(
                    failure_line(fmt::format("Settings of {}", app.name), *app_checks.read_error));
            }
        }
        overview.config_drift_count.set(drift);
        // Empty when the values were read or no store is set, which clears an earlier failure.
        note_read(overview, &OverviewFailures::app_config, std::move(values_failure));

        PartialCount gaps;
        for (const auto& app : list) {
            // An app without a principal has no identity to look up, so it is neither a read nor a
            // gap. Of 4 apps, one without a principal, one whose roles fail to load and one with
            // no roles, the result is reads 3, left out 1, count 1.
            if (app.principal_id.empty()) continue;
            ++gaps.reads;
            auto roles_job =
                ui::blocking([subscription = config.subscription, principal = app.principal_id] {
                    return azure::list_role_assignments(subscription, principal);
                });
            auto roles = job_outcome(co_await roles_job);
            if (!roles) {
                // Unread roles are not "no roles": the identity is left out of the count, and
                // named.
                ++gaps.left_out;
                errors.push_back(failure_line(fmt::format("Roles of {}", app.name), roles.error()));
            } else if (roles.value().empty()) {
                ++gaps.count;
            }
        }
        overview.rbac_gap_count.set(gaps);
        if (drift.left_out != 0) {
            errors.push_back(fmt::format(
                "Config drift leaves out {} Function App(s) whose settings could not be read.",
                drift.left_out));
        }
        if (gaps.left_out != 0) {
            errors.push_back(
                fmt::format("RBAC gaps leave out {} identity(ies) whose roles could not be read.",
                            gaps.left_out));
        }
    }

    // Outside the branches above, so the cost is read even when the app list failed.
    auto cost_job = ui::blocking(
        [config] { return azure::month_to_date_cost(config.subscription, config.resource_group); });
    if (auto cost = job_outcome(co_await cost_job)) {
        overview.month_cost.set(std::move(cost).value());
        note_read(overview, &OverviewFailures::cost, std::nullopt);
    } else {
        errors.push_back(failure_line("Cost", cost.error()));
        note_read(overview, &OverviewFailures::cost, home_error_first_line(cost.error()));
    }

    overview.errors.set(std::move(errors));
    // Must be reached on every path: an exit added above that skips it would leave loading true,
    // and start_overview_load would refuse every later load.
    overview.loading.set(false);
}

}  // namespace

void start_overview_load(const records::AzConfig& config, const HomeOverviewSignals& overview) {
    // One load at a time: a second one would only race the first over the same figures.
    if (overview.loading.peek()) return;
    // Raised before the spawn, so a second call finds it set even if the task has not run yet. The
    // old error lines go now, while the old figures stay until their reads replace them.
    overview.loading.set(true);
    overview.errors.set({});
    ui::spawn([config, overview] { return home_overview_load_task(config, overview); });
}

}  // namespace zolm::features
