/*
 * Coroutines that run Azure queries and cache writes as blocking jobs, await them one at a time
 * and put the results into the panel's signals. `job_outcome` turns each finished query into a
 * value or an error text, and the signals are written between awaits, not inside the jobs. The
 * load and the metrics fetch both save a full snapshot, each filling in the parts it did not fetch
 * from the signals. Other tasks may change the signals during an await, so shared values are
 * peeked when they are needed, not at the start.
 */
#include "features/functions/functions_tasks.hpp"

#include <fmt/format.h>

#include "base/clock.hpp"
#include "base/text.hpp"
#include "features/common/job_outcome.hpp"
#include "records/activity_log.hpp"
#include "services/azure/function_apps.hpp"

namespace zolm::features {

using records::FunctionsSnapshot;

// Parameters are taken by value because the coroutine outlives the call that starts it. If the app
// listing itself fails, the task stops there: functions, metrics and cache stay as they were. It
// clears `loading` on both ways out but does not set it, so that is left to whoever starts it.
ui::Task load_function_apps_task(records::AzConfig config, FunctionsSignals s) {
    auto apps_job = ui::blocking(
        [config] { return azure::list_function_apps(config.subscription, config.resource_group); });
    auto apps_done = co_await apps_job;
    auto apps = job_outcome(std::move(apps_done));
    if (!apps) {
        s.error.set(apps.error());
        s.loading.set(false);
        co_return;
    }
    // Published before the slower listing per app, so the apps can show while their functions are
    // still being read.
    s.func_apps.set(apps.value());

    AppFunctions functions;
    std::map<std::string, std::string> function_errors;
    for (const auto& app : apps.value()) {
        auto job = ui::blocking([config, name = app.name] {
            return azure::list_functions(config.subscription, config.resource_group, name);
        });
        auto listed_done = co_await job;
        auto listed = job_outcome(std::move(listed_done));
        if (listed) {
            functions.emplace_back(app.name, std::move(listed).value());
            continue;
        }
        // A failed listing is shown as such; the functions known so far stay.
        function_errors.emplace(app.name, listed.error());
        // An app with nothing known gets no entry, only its error. Apps missing from the new
        // listing are not carried over, since the loop visits just the listed ones.
        if (const auto& known = functions_of(s.functions.peek(), app.name); !known.empty()) {
            functions.emplace_back(app.name, known);
        }
    }
    // Written once after the loop, so the earlier lists stay in place until every app has been
    // tried. This is a copy because the snapshot below still needs the value.
    s.functions.set(functions);
    s.function_errors.set(std::move(function_errors));

    auto insights_job = ui::blocking([config] {
        return azure::list_app_insights_names(config.subscription, config.resource_group);
    });
    auto insights_done = co_await insights_job;
    auto insights = job_outcome(std::move(insights_done));
    // A failed read keeps the component known so far and says why it could not be read.
    if (insights) {
        std::optional<std::string> insights_name;
        // A successful read with no components clears the name, unlike a failed read; with
        // several, the first one is used.
        if (!insights.value().empty()) insights_name = insights.value().front();
        s.app_insights_name.set(std::move(insights_name));
        s.insights_error.set(std::nullopt);
    } else {
        s.insights_error.set(insights.error());
    }

    // The metrics are peeked here, after the last query, so a metrics fetch that finished in the
    // meantime goes into the cache with its newer result.
    FunctionsSnapshot snapshot{std::move(apps).value(),    std::move(functions),
                               s.app_insights_name.peek(), s.metrics.peek(),
                               unix_seconds_now(),         s.metrics_failed.peek()};
    auto save_job = ui::blocking([config, snapshot = std::move(snapshot)] {
        records::save_functions_cache(config.subscription, config.resource_group, config.app_name,
                                      snapshot);
    });
    co_await save_job;
    // Comes after the save, so `loading` also covers the cache write.
    s.loading.set(false);
}

// Works through the `apps` it was given, not the signal, so a reload in the meantime does not
// change which apps are queried.
ui::Task fetch_function_metrics_task(records::AzConfig config,
                                     std::vector<records::FunctionApp> apps,
                                     std::string insights_name, std::uint32_t days,
                                     FunctionsSignals s) {
    AppMetrics metrics;
    MetricsFailures failed;
    for (const auto& app : apps) {
        auto job = ui::blocking([config, insights_name, name = app.name, days] {
            return azure::query_function_metrics(config.subscription, config.resource_group,
                                                 insights_name, name, days);
        });
        auto queried_done = co_await job;
        auto queried = job_outcome(std::move(queried_done));
        if (queried) {
            metrics.emplace_back(app.name, std::move(queried).value());
        } else {
            // With only the first line kept, apps whose errors differ further down still fall into
            // one group in `metrics_failed_line`.
            failed.emplace_back(app.name, first_line(queried.error()));
        }
    }
    s.metrics.set(metrics);
    s.metrics_failed.set(failed);
    // Cleared before the save, so the new metrics do not wait on the cache write.
    s.metrics_loading.set(false);

    FunctionsSnapshot snapshot{s.func_apps.peek(), s.functions.peek(), s.app_insights_name.peek(),
                               std::move(metrics), unix_seconds_now(), std::move(failed)};
    auto save_job = ui::blocking([config, snapshot = std::move(snapshot)] {
        records::save_functions_cache(config.subscription, config.resource_group, config.app_name,
                                      snapshot);
    });
    co_await save_job;
}

ui::Task fetch_function_errors_task(records::AzConfig config, std::string insights_name,
                                    FunctionRef function, std::uint32_t days, std::uint64_t request,
                                    ui::Signal<ErrorDrill> drill) {
    auto job = ui::blocking([config, insights_name, function, days] {
        return azure::query_function_failures(config.subscription, config.resource_group,
                                              insights_name, function.first, function.second, days);
    });
    auto queried_done = co_await job;
    auto queried = job_outcome(std::move(queried_done));
    // The check has to follow the await, since the drill-down can change during it. If request 3
    // is answered after request 4 was opened, 3 ends here and leaves `loading` for 4 to clear.
    if (drill.peek().request != request) co_return;  // another opening has taken its place
    drill.update([&](ErrorDrill& d) {
        d.loading = false;
        if (queried) {
            d.rows = std::move(queried).value();
        } else {
            d.error = queried.error();
        }
    });
}

// On success the pending action is cleared; on failure it stays set, with the reason in
// `action_error`.
ui::Task function_app_action_task(records::AzConfig config, PendingAction pending,
                                  FunctionsSignals s) {
    auto job = ui::blocking([config, pending] {
        return azure::run_functionapp_action(pending.action, config.subscription,
                                             config.resource_group, pending.app);
    });
    auto done_job = co_await job;
    auto done = job_outcome(std::move(done_job));
    const std::string label(action_label(pending.action));
    if (done) {
        records::log_activity_info(fmt::format("Function App {}", label), pending.app);
        s.pending_action.set(std::nullopt);
    } else {
        records::log_activity_error(fmt::format("Function App {} failed", label), pending.app,
                                    done.error());
        s.action_error.set(done.error());
    }

    // Runs after a failed action too. If this listing fails, the old apps stay and no error is
    // shown for it. `action_running` drops only afterwards, so it covers the refresh as well.
    auto list_job = ui::blocking(
        [config] { return azure::list_function_apps(config.subscription, config.resource_group); });
    auto listed_done = co_await list_job;
    auto listed = job_outcome(std::move(listed_done));
    if (listed) s.func_apps.set(std::move(listed).value());
    s.action_running.set(false);
}

}  // namespace zolm::features
