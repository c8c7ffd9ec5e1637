#pragma once
// A profile session for component tests: every signal created with the hooks of the component
// that calls it, empty as the main screen starts them (run depth 20, dark theme).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/az_config.hpp"
#include "services/run_digest.hpp"
#include "session/profile_session.hpp"
#include "ui/hooks.hpp"

namespace zolm::testing {

inline session::ProfileSession use_test_session(records::AzConfig config, std::string profile_dir) {
    using namespace session;
    ProfileSession s;
    s.config = std::move(config);
    s.profile_dir = std::move(profile_dir);
    s.chains = ui::use_signal(ChainList{});
    s.chains_loading = ui::use_signal(false);
    s.selected_chain = ui::use_signal(std::optional<std::string>{});
    s.chain_names = ui::use_signal(ChainNames{});
    s.chain_health = ui::use_keyed_signal(ChainHealthMap{});
    s.runs_by_chain = ui::use_signal(RunsByChain{});
    s.run_digests = ui::use_signal(RunDigestsByChain{});
    s.queue_counts_by_chain = ui::use_signal(QueueCountsByChain{});
    s.counts_read_at = ui::use_signal(LastCheckedMap{});
    s.last_checked = ui::use_signal(LastCheckedMap{});
    s.health_history = ui::use_keyed_signal(HealthHistoryMap{});
    s.site_location = ui::use_signal(std::optional<std::string>{});
    s.found_namespace = ui::use_signal(std::optional<std::string>{});
    s.no_namespace_found = ui::use_signal(false);
    s.eventgrid_links = ui::use_signal(EventGridLinks{});
    s.run_depth = ui::use_signal(std::uint32_t{20});
    s.check_running = ui::use_signal(false);
    s.check_progress = ui::use_signal(CheckProgress{0, 0});
    s.light_theme = ui::use_signal(false);
    return s;
}

// The digests of `runs`, every workflow read at `read_at`.
inline session::RunDigestsByChain digested(const session::RunsByChain& runs,
                                           services::KpiClock::time_point read_at) {
    session::RunDigestsByChain digests;
    for (const auto& [chain, workflows] : runs) {
        services::ReadTimes times;
        for (const auto& [workflow, list] : workflows)
            times.emplace(workflow, read_at);
        digests.emplace(chain, services::digest_workflows(workflows, times));
    }
    return digests;
}

// The digests of `runs`, each workflow read when `held` says it was: what every writer of runs
// must leave beside them. A workflow `held` lacks counts as read at the epoch, so a digest
// missing beside its runs shows as a difference.
inline services::WorkflowDigests digested_as_held(const session::RunsByChain::mapped_type& runs,
                                                  const services::WorkflowDigests& held) {
    services::ReadTimes times;
    for (const auto& [workflow, list] : runs) {
        const auto found = held.find(workflow);
        times.emplace(workflow, found == held.end() ? services::KpiClock::time_point{}
                                                    : found->second.read_at);
    }
    return services::digest_workflows(runs, times);
}
inline session::RunDigestsByChain digested_as_held(const session::RunsByChain& runs,
                                                   const session::RunDigestsByChain& held) {
    session::RunDigestsByChain digests;
    for (const auto& [chain, workflows] : runs) {
        const auto found = held.find(chain);
        digests.emplace(
            chain, digested_as_held(workflows, found == held.end() ? services::WorkflowDigests{}
                                                                   : found->second));
    }
    return digests;
}

}  // namespace zolm::testing
