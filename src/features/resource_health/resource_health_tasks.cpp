/*
 * Fetches the resource listing, publishes it to the signals and saves it to the cache, once per
 * call or over and over in the poll loop. The `refreshing` signal ties the two together: it bars a
 * second refresh while one runs and tells the loop when to sleep again.
 */
#include "features/resource_health/resource_health_tasks.hpp"

#include <chrono>
#include <utility>

#include "base/clock.hpp"
#include "features/resource_health/resource_health_state.hpp"
#include "services/azure/azure_errors.hpp"
#include "services/azure/azure_resource_health.hpp"

namespace zolm::features {

namespace {

// How often the poll looks whether a refresh it found running has ended.
constexpr std::chrono::milliseconds kRefreshWaitStep{250};

ui::Task refresh_resource_health_task(ResourceHealthScope scope, ResourceHealthSignals signals) {
    auto job = ui::blocking(
        [scope] { return azure::list_resource_health(scope.subscription, scope.resource_group); });
    auto done = co_await job;
    if (!done.ok()) {
        // The job itself failed: not a word from Azure, so the back-off stays.
        signals.load_error.set(done.failure());
    } else if (!done.value()) {
        const std::string& error = done.value().error();
        signals.backoff_secs.set(
            next_backoff(signals.backoff_secs.peek(), azure::is_throttled(error)));
        signals.load_error.set(error);
    } else {
        records::ResourceHealthSnapshot snapshot{std::move(done.value()).value(),
                                                 unix_seconds_now()};
        // The signals are set before the snapshot is moved into the save job, as its rows are gone
        // after that.
        signals.rows.set(snapshot.rows);
        signals.fetched_at.set(snapshot.last_fetched);
        auto save = ui::blocking([scope, snapshot = std::move(snapshot)] {
            records::save_resource_health_cache(scope.subscription, scope.resource_group,
                                                scope.app_name, snapshot);
        });
        // Awaited so that `refreshing` stays true until the cache is written; otherwise a second
        // refresh could save at the same time.
        co_await save;
        signals.backoff_secs.set(0);
    }
    // Reached on failure too; a flag left raised would block later refreshes and keep the poll
    // waiting.
    signals.loading.set(false);
    signals.refreshing.set(false);
}

}  // namespace

void start_resource_health_refresh(const ResourceHealthScope& scope,
                                   const ResourceHealthSignals& signals) {
    // `peek` keeps the mount effect that calls this from depending on the signal. Nothing suspends
    // between this check and the set below.
    if (signals.refreshing.peek()) return;
    signals.refreshing.set(true);
    signals.load_error.set(std::nullopt);
    ui::spawn([scope, signals] { return refresh_resource_health_task(scope, signals); });
}

ui::Task resource_health_poll_loop(ResourceHealthScope scope, ResourceHealthSignals signals) {
    for (;;) {
        // The back-off is read anew each round, so a refresh from the button can change the next
        // sleep.
        co_await ui::sleep(
            std::chrono::seconds(kResourcePollSeconds + signals.backoff_secs.peek()));
        // Does nothing if a refresh is already running; the wait below then follows that one to
        // its end.
        start_resource_health_refresh(scope, signals);
        while (signals.refreshing.peek())
            co_await ui::sleep(kRefreshWaitStep);
    }
}

}  // namespace zolm::features
