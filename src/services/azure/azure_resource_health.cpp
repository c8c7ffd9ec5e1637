/*
 * Builds the health table of a resource group by running az one call at a time. The first call
 * lists the resources, then two more per resource read its state and its availability, so a group
 * of 10 takes 21 runs. A failed listing ends the whole read, while a failed probe only marks its
 * own field.
 */
#include "services/azure/azure_resource_health.hpp"

#include <fmt/format.h>

#include "base/clock.hpp"
#include "services/azure/arm.hpp"
#include "services/azure/az_runner.hpp"
#include "services/azure/json_fields.hpp"

namespace zolm::azure {

namespace {

constexpr std::string_view kHealthPath =
    "/providers/Microsoft.ResourceHealth/availabilityStatuses/current?api-version=2020-05-01";

}  // namespace

std::string resource_health_uri(std::string_view resource_id) {
    // The id comes from Azure, but it still becomes a path: every segment is encoded so that no
    // text inside it can reach another address.
    std::string uri(kArmEndpoint);
    std::size_t start = resource_id.starts_with('/') ? 1 : 0;
    // A leading slash is skipped above because the loop writes one before each segment: "/a/b"
    // becomes "/a/b" after the endpoint. The bound is <= so that an id ending in a slash still
    // gets its empty last segment. An empty id adds no segment.
    while (!resource_id.empty() && start <= resource_id.size()) {
        const auto slash = resource_id.find('/', start);
        const auto end = slash == std::string_view::npos ? resource_id.size() : slash;
        uri += '/';
        uri += seg(resource_id.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    uri += kHealthPath;
    return uri;
}

records::ResourceHealthRow probe_resource_health(std::string_view name,
                                                 std::string_view resource_type,
                                                 std::string_view id, std::uint64_t now) {
    records::ResourceHealthRow row;
    row.name = std::string(name);
    row.resource_type = std::string(resource_type);
    row.last_checked = now;

    // The query takes the first of the two properties that has a value, and its own 'Unknown'
    // covers a resource with neither. The fallback after the call covers a run that failed.
    auto state =
        run_az_tsv({"resource", "show", "--ids", std::string(id), "--query",
                    "properties.state || properties.provisioningState || 'Unknown'", "-o", "tsv"},
                   "az resource show", Stderr::Trimmed);
    row.state = state ? std::move(state).value() : "Unknown";

    auto health = run_az_tsv({"rest", "--method", "GET", "--uri", resource_health_uri(id),
                              "--query", "properties.availabilityState", "-o", "tsv"},
                             "az rest", Stderr::Trimmed);
    row.health = health ? std::move(health).value() : "Unknown";
    return row;
}

Result<std::vector<records::ResourceHealthRow>> list_resource_health(
    std::string_view subscription, std::string_view resource_group) {
    auto listing = run_az_json(
        {"resource", "list", "--subscription", std::string(subscription), "--resource-group",
         std::string(resource_group), "--query", "[].{name:name,type:type,id:id}", "-o", "json"},
        "az resource list", Stderr::Trimmed);
    if (!listing) return Error{listing.error()};
    if (!listing->is_array()) {
        return Error{fmt::format("parse: expected a JSON array, found {}", listing->type_name())};
    }

    // Read once before the probes, so the rows share one time however long the az runs take.
    const std::uint64_t now = unix_seconds_now();
    std::vector<records::ResourceHealthRow> rows;
    rows.reserve(listing->size());
    for (const auto& item : listing.value()) {
        rows.push_back(probe_resource_health(json_text_at(item, {"name"}),
                                             json_text_at(item, {"type"}),
                                             json_text_at(item, {"id"}), now));
    }
    return rows;
}

}  // namespace zolm::azure
