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

// The overview's single reads whose last try failed, each with the first line of its failure; a
// read that succeeds (or is not made) clears its own. The tiles built on them say so.
struct OverviewFailures {
    std::optional<std::string> resources;      // the resource listing
    std::optional<std::string> function_apps;  // the Function App listing
    std::optional<std::string> app_config;     // the App Configuration values
    std::optional<std::string> cost;

    bool operator==(const OverviewFailures&) const = default;
};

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
    ui::Signal<OverviewFailures> failures;

    bool operator==(const HomeOverviewSignals&) const = default;
};

// Starts the overview load unless one is running.
void start_overview_load(const records::AzConfig& config, const HomeOverviewSignals& overview);

}  // namespace zolm::features
