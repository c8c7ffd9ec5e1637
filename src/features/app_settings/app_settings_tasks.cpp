/*
 * Runs the panel's two jobs as coroutines that report through the signals passed in. A load lists
 * the Function Apps, reads the store's values once if a store is named, checks the apps one after
 * another and publishes the results together. A reset writes one value and, on success, hands over
 * to the caller's `reload`. Both start functions set their signals before spawning, so the busy
 * state is in place before a task runs.
 */
#include "features/app_settings/app_settings_tasks.hpp"

#include <utility>

#include <fmt/format.h>

#include "base/text.hpp"
#include "features/common/app_setting_checks.hpp"
#include "features/common/function_app_listing.hpp"
#include "features/common/job_outcome.hpp"
#include "services/azure/app_settings.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

// Parameters are taken by value so that they live in the coroutine frame; a reference could dangle
// once a `co_await` suspends.
ui::Task load_app_settings_task(AppSettingsSignals s, std::string subscription,
                                std::string resource_group, std::string store) {
    auto list = function_apps_job(subscription, resource_group);
    auto listed = co_await list;
    const auto apps = shown_function_apps(std::move(listed), s.apps, s.loading, s.error);
    if (!apps) co_return;

    // Stays empty for a blank store or a failed read, which is distinct from a store read
    // successfully that holds no values.
    std::optional<azure::SettingMap> expected;
    if (!store.empty()) {
        auto read = ui::blocking(
            [subscription, store] { return azure::list_app_config_values(subscription, store); });
        auto values = job_outcome(co_await read);
        if (values) {
            expected = std::move(values).value();
        } else {
            // A failed store read does not end the load: the error is set and the apps are still
            // checked, without expected values.
            s.error.set(fmt::format("App Configuration store '{}': {}", store, values.error()));
        }
    }

    std::vector<AppSettingChecks> result;
    for (const auto& app : *apps) {
        auto check = app_setting_checks_job(subscription, resource_group, app.name, expected);
        result.push_back(app_setting_checks_outcome(app.name, co_await check));
    }
    // Results go in before `loading` drops, so nothing sees a finished load with the old checks.
    s.checks.set(std::move(result));
    s.loading.set(false);
}

ui::Task reset_setting_task(AppSettingsSignals s, ui::Signal<std::optional<SettingKey>> resetting,
                            std::string subscription, std::string resource_group, SettingKey key,
                            std::string value, std::function<void()> reload) {
    auto write = ui::blocking([subscription, resource_group, key, value] {
        return azure::set_app_setting(subscription, resource_group, key.app, key.name, value);
    });
    auto done = job_outcome(co_await write);
    // Clears the marker on success and failure alike, but only while it still names this row: a
    // reset started for another row meanwhile keeps its own.
    if (resetting.peek() == key) resetting.set(std::nullopt);
    if (!done) {
        s.error.set(done.error());
        co_return;
    }
    reload();
}

}  // namespace

void start_settings_load(const AppSettingsSignals& s, std::string subscription,
                         std::string resource_group, std::string store) {
    s.loading.set(true);
    s.error.set(std::nullopt);
    ui::spawn([s, subscription = std::move(subscription),
               resource_group = std::move(resource_group), store = std::string(trim(store))] {
        return load_app_settings_task(s, subscription, resource_group, store);
    });
}

void start_setting_reset(const AppSettingsSignals& s,
                         const ui::Signal<std::optional<SettingKey>>& resetting,
                         std::string subscription, std::string resource_group, SettingKey key,
                         std::string value, std::function<void()> reload) {
    // Must come before the capture below, which moves `key` away.
    resetting.set(key);
    ui::spawn([s, resetting, subscription = std::move(subscription),
               resource_group = std::move(resource_group), key = std::move(key),
               value = std::move(value), reload = std::move(reload)] {
        return reset_setting_task(s, resetting, subscription, resource_group, key, value, reload);
    });
}

}  // namespace zolm::features
