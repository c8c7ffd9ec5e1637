#pragma once
// "⚡ Check all": the main screen's health check of every chain, one chain at a time. Each chain's
// Azure reads run as one blocking job; the task writes the results into the main screen's signals,
// the profile's history and the activity log, and stops early when Azure throttles or refuses.
//
// A chain whose check was not complete (a read failed, was skipped, or the job itself failed)
// keeps the health, last-checked time and history it had: partial reads would show figures that
// look fresh but are not. What was read is still merged into its runs and queue counts, and the
// failure is reported in the end entry of the activity log.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/az_config.hpp"
#include "screens/main_state.hpp"
#include "services/chain_health_sweep.hpp"
#include "ui/reactive.hpp"

namespace zolm::screens {

// What the check needs of the main screen: the profile, its data folder and the signals it reads
// and writes.
struct CheckAllContext {
    records::AzConfig config;
    std::string profile_dir;
    ui::Signal<ChainList> chains;
    ui::Signal<std::optional<std::string>> found_namespace;
    ui::Signal<std::uint32_t> run_depth;
    ui::Signal<ChainHealthMap> chain_health;
    ui::Signal<RunsByChain> runs_by_chain;
    ui::Signal<QueueCountsByChain> queue_counts_by_chain;
    ui::Signal<LastCheckedMap> last_checked;
    ui::Signal<bool> check_running;
    ui::Signal<CheckProgress> check_progress;

    bool operator==(const CheckAllContext&) const = default;
};

// The click handler of "⚡ Check all": copies what the check needs, marks it running and starts
// the task. Returns at once; it does nothing while a check of these signals is running.
void start_check_all(const CheckAllContext& context);

// One chain's reads, one after another: the recent runs of each workflow (`depth` of them), then
// the counts of each queue. A throttled, gateway, expired-session or missing-role failure stops
// the reads (throttling also skips the queues). Blocking; never fails: failures are in `errors`.
services::ChainPollResult run_poll_sweep(std::string_view subscription,
                                         std::string_view resource_group, std::string_view app_name,
                                         std::string_view namespace_name,
                                         const std::vector<std::string>& workflows,
                                         const std::vector<std::string>& queues,
                                         std::uint32_t depth);

// Whether the figures of a sweep describe the whole chain: every read was made and succeeded.
bool sweep_complete(const services::ChainPollResult& sweep);

}  // namespace zolm::screens
