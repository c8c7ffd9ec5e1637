#pragma once
// The Home tab's indicator figures read from Azure: unhealthy resources, config drift, RBAC gaps
// and the month's cost, each read in a blocking job, with what could not be read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/home/home_state.hpp"
#include "records/az_config.hpp"
#include "services/azure/cost_management.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

struct HomeOverviewSignals {
    ui::Signal<bool> loading;
    // (unhealthy resources, resources) and when they were read.
    ui::Signal<std::optional<std::pair<std::size_t, std::size_t>>> unhealthy_resources;
    ui::Signal<std::uint64_t> resource_health_at;
    ui::Signal<std::optional<PartialCount>> config_drift_count;
    ui::Signal<std::optional<PartialCount>> rbac_gap_count;
    ui::Signal<std::optional<azure::MonthToDateCost>> month_cost;
    // What the last load could not read, one line each.
    ui::Signal<std::vector<std::string>> errors;

    bool operator==(const HomeOverviewSignals&) const = default;
};

// Starts the overview load unless one is running.
void start_overview_load(const records::AzConfig& config, const HomeOverviewSignals& overview);

}  // namespace zolm::features
