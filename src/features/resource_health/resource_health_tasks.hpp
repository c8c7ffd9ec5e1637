#pragma once
// The resource health view's work: one refresh of the listing, and the periodic poll.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/resource_health.hpp"
#include "ui/reactive.hpp"
#include "ui/task.hpp"

namespace zolm::features {

struct ResourceHealthSignals {
    ui::Signal<std::vector<records::ResourceHealthRow>> rows;
    ui::Signal<bool> loading;
    ui::Signal<std::optional<std::string>> load_error;
    ui::Signal<std::uint64_t> fetched_at;
    ui::Signal<std::uint64_t> backoff_secs;
    // True while a refresh runs; there is never more than one, so an older refresh can never
    // write its rows (or the cache) over a newer one's.
    ui::Signal<bool> refreshing;
};

struct ResourceHealthScope {
    std::string subscription;
    std::string resource_group;
    std::string app_name;
};

// Starts a refresh unless one is running.
void start_resource_health_refresh(const ResourceHealthScope& scope,
                                   const ResourceHealthSignals& signals);

// Every 45 seconds plus the back-off: a refresh, awaited to its end before the next sleep.
ui::Task resource_health_poll_loop(ResourceHealthScope scope, ResourceHealthSignals signals);

}  // namespace zolm::features
