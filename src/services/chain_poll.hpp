#pragma once
// One chain's Azure reads for a health check, shared by "⚡ Check all", the chain view's check and
// the home dashboard's poll: the recent runs of each workflow, then the counts of each queue.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/chain_health_sweep.hpp"

namespace zolm::services {

// The reads one after another: the recent runs of each workflow (`depth` of them), then the
// counts of each queue. A throttled, gateway, expired-session or missing-role failure stops the
// reads (throttling also skips the queues). Blocking; never fails: failures are in `errors`.
ChainPollResult run_poll_sweep(std::string_view subscription, std::string_view resource_group,
                               std::string_view app_name, std::string_view namespace_name,
                               const std::vector<std::string>& workflows,
                               const std::vector<std::string>& queues, std::uint32_t depth);

// Whether the figures of a sweep describe the whole chain: every read was made and succeeded.
bool sweep_complete(const ChainPollResult& sweep);

}  // namespace zolm::services
