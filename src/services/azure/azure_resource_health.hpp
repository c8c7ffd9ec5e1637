#pragma once
// The resources of a profile's resource group with their state and Resource Health availability.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "records/resource_health.hpp"

namespace zolm::azure {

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

}  // namespace zolm::azure
