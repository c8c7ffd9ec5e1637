#include "services/azure/azure_resource_health.hpp"

#include <charconv>

#include <fmt/format.h>

#include "base/clock.hpp"
#include "services/azure/arm.hpp"
#include "services/azure/az_runner.hpp"
#include "services/azure/json_fields.hpp"
#include "services/unicode_case.hpp"

namespace zolm::azure {

namespace {

constexpr std::string_view kHealthPath =
    "/providers/Microsoft.ResourceHealth/availabilityStatuses/current?api-version=2020-05-01";

// A cost given as text counts only when the whole text is one decimal number.
double cost_of(const nlohmann::json& row) {
    const auto found = row.find("cost");
    if (found == row.end()) return 0.0;
    if (found->is_number()) return found->get<double>();
    if (!found->is_string()) return 0.0;
    const auto& text = found->get_ref<const std::string&>();
    std::string_view digits = text;
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) return 0.0;
    }
    double value = 0.0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return 0.0;
    return value;
}

}  // namespace

std::string resource_health_uri(std::string_view resource_id) {
    // The id comes from Azure, but it still becomes a path: every segment is encoded so that no
    // text inside it can reach another address.
    std::string uri(kArmEndpoint);
    std::size_t start = resource_id.starts_with('/') ? 1 : 0;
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

std::pair<std::string, std::string> month_to_date_range(std::chrono::sys_days today) {
    const std::chrono::year_month_day date{today};
    const int year = static_cast<int>(date.year());
    const unsigned month = static_cast<unsigned>(date.month());
    const unsigned day = static_cast<unsigned>(date.day());
    return {fmt::format("{:04}-{:02}-01", year, month),
            fmt::format("{:04}-{:02}-{:02}", year, month, day)};
}

MonthToDateCost sum_month_to_date_cost(const nlohmann::json& rows,
                                       std::string_view resource_group) {
    // Usage rows name their resource group in whatever case the resource was created with, and the
    // profile may spell it differently, so both sides are compared in full Unicode lower case.
    const std::string needle =
        fmt::format("/resourcegroups/{}/", services::unicode_lower(resource_group));
    MonthToDateCost cost;
    for (const auto& row : rows) {
        if (!row.is_object()) continue;
        if (services::unicode_lower(json_text_at(row, {"id"})).find(needle) == std::string::npos)
            continue;
        cost.total += cost_of(row);
        if (const auto* currency = json_string_at(row, {"currency"})) cost.currency = *currency;
    }
    return cost;
}

Result<MonthToDateCost> month_to_date_cost(std::string_view subscription,
                                           std::string_view resource_group) {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    auto [start, end] = month_to_date_range(today);
    auto usage =
        run_az_json({"consumption", "usage", "list", "--subscription", std::string(subscription),
                     "--start-date", std::move(start), "--end-date", std::move(end), "--query",
                     "[].{id:instanceId,cost:pretaxCost,currency:currency}", "-o", "json"},
                    "az consumption usage list", Stderr::Trimmed);
    if (!usage) return Error{usage.error()};
    if (!usage->is_array()) {
        return Error{fmt::format("parse: expected a JSON array, found {}", usage->type_name())};
    }
    return sum_month_to_date_cost(usage.value(), resource_group);
}

}  // namespace zolm::azure
