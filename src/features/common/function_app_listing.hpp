#pragma once
// The first step of a panel that works per Function App: the apps of the profile's resource
// group, read on the blocking pool, and the outcome shown in the panel's own signals.
//
//   auto list = function_apps_job(subscription, resource_group);
//   auto listed = co_await list;
//   auto apps = shown_function_apps(std::move(listed), s.apps, s.loading, s.error);
//   if (!apps) co_return;

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "records/function_app.hpp"
#include "services/azure/function_apps.hpp"
#include "ui/reactive.hpp"
#include "ui/task.hpp"

namespace zolm::features {

using FunctionAppsJob = ui::JobResult<Result<std::vector<records::FunctionApp>>>;

// The listing as a blocking job for a task to await.
inline auto function_apps_job(std::string subscription, std::string resource_group) {
    return ui::blocking(
        [subscription = std::move(subscription), resource_group = std::move(resource_group)] {
            return azure::list_function_apps(subscription, resource_group);
        });
}

// The apps, which `apps` then shows too; or none after a failure (the job's own included), which
// `error` then shows, with `loading` ended.
std::optional<std::vector<records::FunctionApp>> shown_function_apps(
    FunctionAppsJob job, const ui::Signal<std::vector<records::FunctionApp>>& apps,
    const ui::Signal<bool>& loading, const ui::Signal<std::optional<std::string>>& error);

}  // namespace zolm::features
