#pragma once
// The resources of a profile's resource group with their state and Resource Health availability,
// and the group's month-to-date pre-tax cost.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "records/resource_health.hpp"

namespace zolm::azure {

struct MonthToDateCost {
    double total = 0.0;
    std::string currency = "USD";

    bool operator==(const MonthToDateCost&) const = default;
};

// Lists the group's resources and probes each one, one after another. Only the listing can fail;
// a resource whose probes fail shows "Unknown".
Result<std::vector<records::ResourceHealthRow>> list_resource_health(
    std::string_view subscription, std::string_view resource_group);

// The state and availability of one resource; never fails ("Unknown" for what cannot be read).
records::ResourceHealthRow probe_resource_health(std::string_view name,
                                                 std::string_view resource_type,
                                                 std::string_view id, std::uint64_t now);

// The Resource Health address of a resource id, each segment of the id encoded.
std::string resource_health_uri(std::string_view resource_id);

Result<MonthToDateCost> month_to_date_cost(std::string_view subscription,
                                           std::string_view resource_group);

// "%Y-%m-01" and "%Y-%m-%d" of the given UTC day.
std::pair<std::string, std::string> month_to_date_range(std::chrono::sys_days today);

// Adds up the usage rows (already projected to id, cost, currency) that belong to the group.
MonthToDateCost sum_month_to_date_cost(const nlohmann::json& rows, std::string_view resource_group);

}  // namespace zolm::azure
