#pragma once
// API Management through az: which resource group a service lives in, the service's
// subscriptions, and the primary key of one of them. Every name is checked against Azure's naming
// rules before it reaches a query or an address, and every look-up gives up after a time limit
// (az may wait forever on a sign-in prompt nobody sees).

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "services/azure/az_runner.hpp"

namespace zolm::azure {

// The host suffix of API Management gateways, after the service name and a dot.
inline constexpr std::string_view kApimGatewayDomain = "azure-api.net";

struct ApimSubscription {
    std::string name;          // the resource name, as used in addresses
    std::string display_name;  // the button's label

    bool operator==(const ApimSubscription&) const = default;
};

// 1-50 ASCII letters, digits and hyphens, starting with a letter, not ending with a hyphen.
bool is_apim_service_name(std::string_view name);
// 1-90 letters, digits, "_", "-", ".", "(", ")"; not ending with ".".
bool is_resource_group_name(std::string_view name);
// A subscription id: a GUID (8-4-4-4-12 hexadecimal digits).
bool is_subscription_id(std::string_view id);

// The resource group of the service in the subscription, or an error text (also when no service
// of that name exists).
Result<std::string> find_apim_resource_group(std::string_view subscription,
                                             std::string_view service_name,
                                             std::chrono::seconds limit = kAzPromptTimeout);

// The service's subscriptions, in the order of Azure's answer (its first page).
Result<std::vector<ApimSubscription>> list_apim_subscriptions(
    std::string_view subscription, std::string_view resource_group, std::string_view service_name,
    std::chrono::seconds limit = kAzPromptTimeout);

// The primary key of one subscription of the service.
Result<std::string> fetch_apim_subscription_key(std::string_view subscription,
                                                std::string_view resource_group,
                                                std::string_view service_name,
                                                std::string_view subscription_name,
                                                std::chrono::seconds limit = kAzPromptTimeout);

// One element of the listing: "displayName", else the last part of the scope, else the name.
ApimSubscription apim_subscription_from_json(const nlohmann::json& element);

}  // namespace zolm::azure
