// Chain discovery (at mount, "Recompute links", "Refresh"), the buttons of the access-error panel,
// and the lookups made once at mount: the site's region and Service Bus namespace, the Event Grid
// links of the resource group and the principal id of the site's managed identity.

#include <fmt/format.h>

#include "features/common/az_login_job.hpp"
#include "records/activity_log.hpp"
#include "screens/check_all.hpp"
#include "screens/main_screen_state.hpp"
#include "services/azure/eventgrid.hpp"
#include "services/azure/portal_links.hpp"
#include "services/azure/role_assignments.hpp"
#include "services/azure/service_bus_admin.hpp"
#include "services/remote_chain.hpp"

namespace zolm::screens {

using records::ActivityLevel;
using records::log_activity;

// Gives one name per step, not per distinct workflow: chains of 2 and 3 steps give 5 names, even
// if they share a workflow. Order follows the chains and their steps.
std::vector<std::string> collect_chain_workflow_names(const ChainList& chains) {
    std::vector<std::string> names;
    for (const auto& chain : chains) {
        for (const auto& step : chain.steps)
            names.push_back(step.workflow);
    }
    return names;
}

// The "/users" suffix turns the site's portal address into that of its access control page.
std::string iam_portal_url(const records::AzConfig& config) {
    return azure::portal_site_url(config.tenant, config.subscription, config.resource_group,
                                  config.app_name) +
           "/users";
}

namespace {

struct DiscoveryTexts {
    const char* success;  // empty: not logged
    const char* failure;
    const char* job_failure;
};

// Mount and Recompute return from the switch; Refresh breaks out of it and gets the empty texts,
// which log_if takes as a request to log nothing.
DiscoveryTexts discovery_texts(DiscoveryKind kind) {
    switch (kind) {
        case DiscoveryKind::Mount:
            return {"Discovered chains", "Chain discovery failed", "Chain discovery failed"};
        case DiscoveryKind::Recompute:
            return {"Recomputed chains", "Recompute chains failed", "Recompute chains panic"};
        case DiscoveryKind::Refresh:
            break;
    }
    // A refresh the user confirmed shows its outcome on the screen only.
    return {"", "", ""};
}

void log_if(ActivityLevel level, const char* action, std::string target, std::string detail) {
    if (*action) log_activity(level, action, std::move(target), std::move(detail));
}

// The flag and the old error change before the task is spawned, so the loading text replaces an
// earlier failure at once. discovery_task lowers the flag again when it ends.
void start_discovery(const MainState& s, DiscoveryKind kind) {
    s.chains_loading.set(true);
    s.discovery_error.set(std::nullopt);
    ui::spawn([s, kind] { return discovery_task(s, kind); });
}

void start_sign_in(const MainState& s) {
    // The sign-in goes on in its own window; whether it starts is not reported here.
    features::start_az_login_job(s.config.tenant);
    s.discovery_error.set(std::nullopt);
}

}  // namespace

// Takes the state by value because the coroutine lives on after its caller has returned. A failed
// discovery sets the error and leaves the previous chains and unlinked workflows in place.
ui::Task discovery_task(MainState s, DiscoveryKind kind) {
    const std::string subscription = s.config.subscription;
    const std::string resource_group = s.config.resource_group;
    const std::string app_name = s.config.app_name;
    const std::string local_dir = s.config.local_dir;
    const DiscoveryTexts texts = discovery_texts(kind);

    // The two kinds clear different caches. Either clear is awaited before the discovery job
    // starts; running side by side, discovery could read entries that are about to be removed.
    if (kind == DiscoveryKind::Recompute) {
        auto clear = ui::blocking(
            [subscription, app_name] { services::clear_chain_cache(subscription, app_name); });
        co_await clear;
    } else if (kind == DiscoveryKind::Refresh) {
        auto clear = ui::blocking(
            [subscription, app_name] { services::clear_cache_dir(subscription, app_name); });
        co_await clear;
    }

    auto job = ui::blocking([subscription, resource_group, app_name, local_dir] {
        return services::discover_remote_chains(subscription, resource_group, app_name, local_dir);
    });
    auto outcome = co_await job;
    // Two layers can fail: the job itself, and the discovery inside a job that ran. The outer one
    // is tested first because the inner result exists only when the job finished.
    if (!outcome.ok()) {
        const std::string reason = "discovery stopped unexpectedly: " + outcome.failure();
        log_if(ActivityLevel::Error, texts.job_failure, "", reason);
        s.discovery_error.set(reason);
    } else if (!outcome.value()) {
        const std::string reason = outcome.value().error();
        log_if(ActivityLevel::Error, texts.failure, "", reason);
        s.discovery_error.set(reason);
    } else {
        auto found = std::move(outcome.value()).value();
        // The names and the log text are taken before the lists are moved into the signals below.
        // For chains of 2 and 3 steps with one unlinked workflow, a mount logs "2 chain(s), 5
        // workflow(s), 1 unlinked".
        const auto names = collect_chain_workflow_names(found.chains);
        const std::string target =
            kind == DiscoveryKind::Mount
                ? fmt::format("{} chain(s), {} workflow(s), {} unlinked", found.chains.size(),
                              names.size(), found.unlinked.size())
                : fmt::format("{} chain(s), {} unlinked", found.chains.size(),
                              found.unlinked.size());
        log_if(ActivityLevel::Info, texts.success, target, "");
        s.chains.set(std::move(found.chains));
        s.unlinked_workflows.set(std::move(found.unlinked));
    }
    // Success and both failures all come through here. If a path skipped it, the loading text
    // would keep covering the tabs and the discovery buttons would stay disabled.
    s.chains_loading.set(false);
}

ui::Task namespace_discovery_task(MainState s) {
    const std::string subscription = s.config.subscription;
    const std::string resource_group = s.config.resource_group;
    const std::string app_name = s.config.app_name;

    auto location_job = ui::blocking([subscription, resource_group, app_name] {
        return azure::get_webapp_location(subscription, resource_group, app_name);
    });
    auto location = co_await location_job;
    // The region is set only if both the job and the lookup succeeded; otherwise it stays none and
    // the namespace lookup goes ahead regardless.
    if (location.ok() && location.value()) s.site_location.set(location.value().value());

    // A namespace from the settings wins, and the resource group is then not listed at all.
    if (!s.config.sb_namespace.empty()) {
        s.found_namespace.set(s.config.sb_namespace);
        co_return;
    }
    auto namespaces_job = ui::blocking([subscription, resource_group] {
        return azure::list_sb_namespaces(subscription, resource_group);
    });
    auto namespaces = co_await namespaces_job;
    if (!namespaces.ok() || !namespaces.value()) co_return;  // unknown, not none
    const auto& names = namespaces.value().value();
    if (names.empty()) {
        // Raised only by a listing that succeeded and was empty, so a check can tell a profile
        // without queues from one whose lookup has no answer.
        s.no_namespace_found.set(true);
    } else {
        // If the group has several namespaces, the first in the order of the listing is used.
        s.found_namespace.set(names.front());
    }
}

ui::Task eventgrid_topology_task(MainState s) {
    auto job = ui::blocking(
        [subscription = s.config.subscription, resource_group = s.config.resource_group] {
            return azure::fetch_eventgrid_topology(subscription, resource_group);
        });
    auto topology = co_await job;
    // There is one layer to test here, since the job's value is itself the set of links. A failed
    // job leaves the links empty, as they began.
    if (topology.ok()) s.eventgrid_links.set(std::move(topology).value());
}

// Leaves the signal at none on a failed job, a failed lookup or an empty id. As the signal then
// does not change, the effect that started this task is not run again by it.
ui::Task principal_id_task(MainState s) {
    const std::string subscription = s.config.subscription;
    const std::string resource_group = s.config.resource_group;
    const std::string app_name = s.config.app_name;
    auto job = ui::blocking([subscription, resource_group, app_name] {
        return azure::get_webapp_principal_id(subscription, resource_group, app_name);
    });
    auto principal = co_await job;
    // An empty answer (no identity) stays none: there is nothing to copy.
    if (principal.ok() && principal.value() && !principal.value().value().empty()) {
        s.principal_id.set(principal.value().value());
    }
}

void discovery_mount(const MainState& s) {
    start_discovery(s, DiscoveryKind::Mount);
}

void recompute_click(const MainState& s) {
    start_discovery(s, DiscoveryKind::Recompute);
}

void open_refresh_confirm(const MainState& s) {
    s.refresh_confirm_open.set(true);
}

void close_refresh_confirm(const MainState& s) {
    s.refresh_confirm_open.set(false);
}

void confirm_refresh_chains(const MainState& s) {
    s.refresh_confirm_open.set(false);
    start_discovery(s, DiscoveryKind::Refresh);
}

void switch_account_click(const MainState& s) {
    start_sign_in(s);
}

void sign_in_again_click(const MainState& s) {
    start_sign_in(s);
}

// Removes the message only; the chains found earlier are still in their signal and come back into
// view.
void dismiss_discovery_error(const MainState& s) {
    s.discovery_error.set(std::nullopt);
}

void check_all_click(const MainState& s) {
    start_check_all(s);
}

}  // namespace zolm::screens
