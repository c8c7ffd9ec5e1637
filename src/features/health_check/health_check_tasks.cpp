/*
 * Runs the two Azure health checks as coroutines that move slow service calls into blocking jobs
 * and publish through the signals they are handed. Both first list the group's function apps: if
 * that fails the run ends with an error, while a later failure is recorded in the report or in the
 * app's own entry and the run goes on. Apps are handled one after another, so entries keep the
 * list's order and are published together at the end. Neither task sets running to true itself.
 */
#include "features/health_check/health_check_tasks.hpp"

#include <utility>

#include "base/text.hpp"
#include "features/common/app_setting_checks.hpp"
#include "features/common/job_outcome.hpp"
#include "services/azure/function_apps.hpp"

namespace zolm::features {

namespace {

// The apps of the group, or none after writing why into the check's error.
template <class Results>
std::optional<std::vector<records::FunctionApp>> apps_or_error(
    ui::JobResult<Result<std::vector<records::FunctionApp>>> job,
    const CheckSignals<Results>& signals) {
    auto listed = job_outcome(std::move(job));
    if (listed) return std::move(listed).value();
    // The failure path finishes the run here, so a caller that gets none must return at once. On
    // success running is left alone for the caller to clear.
    signals.error.set(listed.error());
    signals.running.set(false);
    return std::nullopt;
}

}  // namespace

// The strings are taken by value because the coroutine outlives the call; a reference could dangle
// after the first co_await.
ui::Task app_settings_check_task(std::string subscription, std::string resource_group,
                                 std::string app_config_store,
                                 CheckSignals<SettingsReport> signals) {
    SettingsReport report;
    report.store = std::string(trim(app_config_store));
    auto list_job = ui::blocking([subscription, resource_group] {
        return azure::list_function_apps(subscription, resource_group);
    });
    auto listed = co_await list_job;
    auto apps = apps_or_error(std::move(listed), signals);
    if (!apps) co_return;

    // Stays none both when no store is named and when its read fails. Only app_config_error tells
    // the two apart, and the apps are checked either way.
    std::optional<azure::SettingMap> expected;
    if (!report.store.empty()) {
        auto config_job = ui::blocking([subscription, store = report.store] {
            return azure::list_app_config_values(subscription, store);
        });
        auto done = co_await config_job;
        auto values = job_outcome(std::move(done));
        if (values) {
            expected = std::move(values).value();
        } else {
            report.app_config_error = values.error();
        }
    }

    for (const auto& app : *apps) {
        auto check = app_setting_checks_job(subscription, resource_group, app.name, expected);
        report.apps.push_back(app_setting_checks_outcome(app.name, co_await check));
    }
    // Results are set first, so whoever sees running go false finds this run's report in place.
    signals.results.set(std::move(report));
    signals.running.set(false);
}

ui::Task identity_auth_check_task(std::string subscription, std::string resource_group,
                                  CheckSignals<std::vector<IdentityCheck>> signals) {
    auto list_job = ui::blocking([subscription, resource_group] {
        return azure::list_function_apps(subscription, resource_group);
    });
    auto listed = co_await list_job;
    auto apps = apps_or_error(std::move(listed), signals);
    if (!apps) co_return;

    std::vector<IdentityCheck> checks;
    for (const auto& app : *apps) {
        IdentityCheck check{app.name, app.principal_id, {}, std::nullopt};
        // An app without a principal gets no lookup and keeps empty roles with read_error unset. A
        // failed lookup also leaves roles empty but fills read_error.
        if (!app.principal_id.empty()) {
            auto roles_job = ui::blocking([subscription, principal = app.principal_id] {
                return azure::list_role_assignments(subscription, principal);
            });
            auto done = co_await roles_job;
            auto roles = job_outcome(std::move(done));
            if (roles) {
                check.roles = std::move(roles).value();
            } else {
                check.read_error = roles.error();
            }
        }
        checks.push_back(std::move(check));
    }
    signals.results.set(std::move(checks));
    signals.running.set(false);
}

}  // namespace zolm::features
