#include "features/common/function_app_listing.hpp"

#include "features/common/job_outcome.hpp"

namespace zolm::features {

std::optional<std::vector<records::FunctionApp>> shown_function_apps(
    FunctionAppsJob job, const ui::Signal<std::vector<records::FunctionApp>>& apps,
    const ui::Signal<bool>& loading, const ui::Signal<std::optional<std::string>>& error) {
    auto listed = job_outcome(std::move(job));
    if (!listed) {
        error.set(listed.error());
        loading.set(false);
        return std::nullopt;
    }
    apps.set(listed.value());
    return std::move(listed).value();
}

}  // namespace zolm::features
