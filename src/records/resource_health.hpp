#pragma once
// The resources of a profile's resource group with their state and availability, and the
// profile's cache of the last listing ("resource_health_cache.json").

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/record_codec.hpp"

namespace zolm::records {

struct ResourceHealthRow {
    std::string name;
    std::string resource_type;
    std::string state;
    std::string health;
    std::uint64_t last_checked = 0;  // Unix seconds

    bool operator==(const ResourceHealthRow&) const = default;
};

struct ResourceHealthSnapshot {
    std::vector<ResourceHealthRow> rows;
    std::uint64_t last_fetched = 0;  // Unix seconds; 0 means never

    bool operator==(const ResourceHealthSnapshot&) const = default;
};

template <>
struct RecordSchema<ResourceHealthRow> {
    static constexpr std::string_view name = "ResourceHealthRow";
    static constexpr auto fields = std::tuple{
        required("name", &ResourceHealthRow::name),
        required("resource_type", &ResourceHealthRow::resource_type),
        required("state", &ResourceHealthRow::state),
        required("health", &ResourceHealthRow::health),
        required("last_checked", &ResourceHealthRow::last_checked),
    };
};

template <>
struct RecordSchema<ResourceHealthSnapshot> {
    static constexpr std::string_view name = "ResourceHealthSnapshot";
    static constexpr auto fields = std::tuple{
        defaulted("rows", &ResourceHealthSnapshot::rows),
        defaulted("last_fetched", &ResourceHealthSnapshot::last_fetched),
    };
};

ResourceHealthSnapshot load_resource_health_cache(std::string_view subscription,
                                                  std::string_view resource_group,
                                                  std::string_view app_name);
// Writes the cache; a file that is there but does not read as one is moved aside first.
void save_resource_health_cache(std::string_view subscription, std::string_view resource_group,
                                std::string_view app_name, const ResourceHealthSnapshot& snapshot);

}  // namespace zolm::records
