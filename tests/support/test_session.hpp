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

// The digests every writer of runs must leave beside `runs` (one chain's): one for each workflow
// the test read, of the runs held of it (none when its read found none), judged at `read_at`, when
// the test made that read by its own clock. A workflow held with runs that `read_at` lacks counts
// as read at the epoch, so a digest missing, or left at another time, shows as a difference.
inline services::WorkflowDigests digested_as_read(const session::RunsByChain::mapped_type& runs,
                                                  const services::ReadTimes& read_at) {
    services::WorkflowDigests digests;
    for (const auto& [workflow, at] : read_at) {
        const auto found = runs.find(workflow);
        digests.emplace(
            workflow,
            services::digest_runs(
                found == runs.end() ? std::vector<azure::WorkflowRun>{} : found->second, at));
    }
    for (const auto& [workflow, list] : runs) {
        if (!read_at.contains(workflow))
            digests.emplace(workflow,
                            services::digest_runs(list, services::KpiClock::time_point{}));
    }
    return digests;
}

// When a reader that stamps its reads with the machine's clock (a check) read `workflow`: the
// time its digest in `held` gives, when that lies between `from` and `to`, the test's readings of
// that clock before and after the read; `from` otherwise, so a read time outside shows as a
// difference.
inline services::KpiClock::time_point read_between(const services::WorkflowDigests& held,
                                                   const std::string& workflow,
                                                   services::KpiClock::time_point from,
                                                   services::KpiClock::time_point to) {
    const auto found = held.find(workflow);
    if (found == held.end()) return from;
    const auto at = found->second.read_at;
    return from <= at && at <= to ? at : from;
}

}  // namespace zolm::testing
