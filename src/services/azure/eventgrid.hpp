#pragma once
// The Event Grid topology of a resource group: custom topics, system topics and the event
// subscriptions of each, read tolerantly from the tool's JSON, and which topic and subscription
// deliver into each destination queue.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "records/event_grid.hpp"

namespace zolm::azure {

// What delivers events into one destination.
struct EventGridRoute {
    std::string topic_name;
    std::string subscription_name;
    std::vector<records::EventGridFilter> filters;

    bool operator==(const EventGridRoute&) const = default;
};

// The main screen's name for a route.
using EventGridLink = EventGridRoute;

// Service Bus queue name (never empty) -> the route that delivers into it.
using EventGridTopology = std::map<std::string, EventGridRoute>;

// Every listing names its subscription, so a read never depends on the tool's current choice.
Result<std::vector<records::EventGridTopic>> list_eventgrid_topics(std::string_view subscription,
                                                                   std::string_view resource_group);
Result<std::vector<records::EventGridSystemTopic>> list_eventgrid_system_topics(
    std::string_view subscription, std::string_view resource_group);
// The subscriptions of a custom topic, by the topic's resource id.
Result<std::vector<records::EventGridSubscription>> list_eventgrid_subscriptions(
    std::string_view subscription, std::string_view source_resource_id);
Result<std::vector<records::EventGridSubscription>> list_system_topic_subscriptions(
    std::string_view subscription, std::string_view resource_group,
    std::string_view system_topic_name);

// Lists everything it can and never fails; a later subscription into the same queue replaces an
// earlier one, so system topics win over custom topics.
EventGridTopology fetch_eventgrid_topology(std::string_view subscription,
                                           std::string_view resource_group);

// Item readers: none when the item lacks the texts it needs.
std::optional<records::EventGridTopic> topic_from_json(const nlohmann::json& item);
std::optional<records::EventGridSystemTopic> system_topic_from_json(const nlohmann::json& item);
// A custom topic's subscription: its destination's queue name, webhook base address or resource
// name (read from "deliveryWithResourceIdentity" when it delivers with a managed identity, whose
// kind it keeps) and its advanced filters with every value as text.
std::optional<records::EventGridSubscription> subscription_from_json(const nlohmann::json& item);
// A system topic's subscription: the same, its subject filters first.
std::optional<records::EventGridSubscription> system_topic_subscription_from_json(
    const nlohmann::json& item);

}  // namespace zolm::azure
