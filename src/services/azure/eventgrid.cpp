/*
 * Runs the az Event Grid listings, turns their JSON into records and folds those into a map from
 * queue name to route. The listings share run_listing, which runs az, finds the item array and
 * gives its items to a reader; an item the reader rejects is left out, while a failed command
 * comes back as an error. fetch_eventgrid_topology drives the rest: it lists the topics first,
 * because a topic's id or name is needed to ask for its subscriptions, and enter_routes then picks
 * the subscriptions that end in a Service Bus queue. No state is kept between calls.
 */
#include "services/azure/eventgrid.hpp"

#include "services/azure/az_runner.hpp"
#include "services/azure/json_fields.hpp"

namespace zolm::azure {

namespace {

using records::EventGridFilter;
using records::EventGridSubscription;
using records::EventGridSystemTopic;
using records::EventGridTopic;

constexpr std::string_view kPrefix = "az eventgrid failed";
// Compared exactly, case included, with the "endpointType" az prints.
constexpr std::string_view kServiceBusQueue = "ServiceBusQueue";

// "/namespaces/bus/queues/orders" gives "orders"; a text without a slash comes back whole, and one
// that ends in a slash gives an empty text.
std::string after_last_slash(const std::string& text) {
    const auto slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

// A filter value as text: strings as they are, numbers and true/false as JSON writes them (a
// range of NumberInRange as "[1,10]"); null is no value.
std::optional<std::string> filter_value_text(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return std::nullopt;
    return value.dump();
}

// az prints a filter of one value with "value" and one of several with "values".
std::vector<EventGridFilter> advanced_filters(const nlohmann::json& item) {
    std::vector<EventGridFilter> filters;
    const auto* list = json_at(item, {"filter", "advancedFilters"});
    // A missing or null list means a subscription without advanced filters, not an unreadable one.
    if (!list || !list->is_array()) return filters;
    for (const auto& element : *list) {
        EventGridFilter filter;
        filter.key = json_text_at(element, {"key"});
        filter.operator_ = json_text_at(element, {"operatorType"});
        // A "values" that is not an array falls through to "value". Null entries are dropped, so
        // ["a", null, 3] is kept as "a" and "3".
        if (const auto* values = json_at(element, {"values"}); values && values->is_array()) {
            for (const auto& value : *values) {
                if (auto text = filter_value_text(value)) filter.values.push_back(*text);
            }
        } else if (const auto* value = json_at(element, {"value"})) {
            if (auto text = filter_value_text(*value)) filter.values = {*text};
        }
        // The filter is kept even when no value was found, since its key and operator still say
        // something: Event Grid has operators, such as IsNotNull, that take no value.
        filters.push_back(std::move(filter));
    }
    return filters;
}

// Where a subscription delivers, as az prints its destination: a storage queue by its queue name
// (its resource id names the storage account), a webhook by its base address (the full address
// may hold a key and is never read), anything else by the last segment of its resource id.
std::string destination_text(const nlohmann::json& destination) {
    if (const auto* queue = json_string_at(destination, {"queueName"})) return *queue;
    if (const auto* url = json_string_at(destination, {"endpointBaseUrl"})) return *url;
    // A Service Bus queue takes this path: its resource id ends in "/queues/{name}", so the last
    // segment is the queue name that the topology uses as its key.
    if (const auto* id = json_string_at(destination, {"resourceId"})) return after_last_slash(*id);
    return {};
}

// Callers must name Record, which cannot be deduced from the arguments; Reader is deduced, and
// returns an optional that is empty for an item to leave out. Output that is valid JSON but holds
// no listing gives an empty list, not an error.
template <class Record, class Reader>
Result<std::vector<Record>> run_listing(std::vector<std::string> arguments, Reader reader) {
    auto output = run_az_json(std::move(arguments), kPrefix, Stderr::AsIs);
    if (!output) return Error{output.error()};
    std::vector<Record> records;
    if (const auto* items = json_listing_items(output.value())) {
        for (const auto& item : *items) {
            if (auto record = reader(item)) records.push_back(std::move(*record));
        }
    }
    return records;
}

void enter_routes(EventGridTopology& topology, const std::string& topic_name,
                  const std::vector<EventGridSubscription>& subscriptions) {
    for (const auto& subscription : subscriptions) {
        // The type has to be checked before the text is used as a key, because destination_queue
        // also holds webhook addresses and the names of other kinds of resource.
        if (subscription.destination_type != kServiceBusQueue) continue;
        // A destination without a readable resource id leaves the text empty; skipping it keeps
        // the empty key out of the map.
        if (subscription.destination_queue.empty()) continue;
        // Plain assignment is what lets a later route replace an earlier one; emplace would keep
        // the first.
        topology[subscription.destination_queue] =
            EventGridRoute{topic_name, subscription.name, subscription.filters};
    }
}

}  // namespace

// The id is required beside the name because the topic's subscriptions are listed by it. A missing
// endpoint only leaves that field empty.
std::optional<EventGridTopic> topic_from_json(const nlohmann::json& item) {
    const auto* name = json_string_at(item, {"name"});
    const auto* id = json_string_at(item, {"id"});
    if (!name || !id) return std::nullopt;
    return EventGridTopic{*name, *id, json_text_at(item, {"endpoint"})};
}

std::optional<EventGridSystemTopic> system_topic_from_json(const nlohmann::json& item) {
    const auto* name = json_string_at(item, {"name"});
    const auto* id = json_string_at(item, {"id"});
    if (!name || !id) return std::nullopt;
    return EventGridSystemTopic{*name, *id, json_text_at(item, {"source"}),
                                json_text_at(item, {"topicType"})};
}

// Only the name is required. A subscription whose destination cannot be read is still returned,
// with an empty type and queue, and enter_routes then passes over it.
std::optional<EventGridSubscription> subscription_from_json(const nlohmann::json& item) {
    const auto* name = json_string_at(item, {"name"});
    if (!name) return std::nullopt;
    EventGridSubscription subscription;
    subscription.name = *name;
    // A subscription that delivers with a managed identity has a null "destination": its
    // destination, of the same shape, is inside "deliveryWithResourceIdentity" with the identity.
    const auto* destination = json_at(item, {"destination"});
    // A null "destination" is found by json_at as a JSON null, not as a null pointer, so the
    // object test is what sends such an item to the identity branch.
    if (!destination || !destination->is_object()) {
        if (const auto* with_identity = json_at(item, {"deliveryWithResourceIdentity"})) {
            // This may set the pointer to null, which the check below allows for. Without
            // "deliveryWithResourceIdentity" the pointer keeps its earlier value, and reading a
            // JSON null gives empty texts.
            destination = json_at(*with_identity, {"destination"});
            subscription.delivery_identity = json_text_at(*with_identity, {"identity", "type"});
        }
    }
    if (destination) {
        subscription.destination_type = json_text_at(*destination, {"endpointType"});
        subscription.destination_queue = destination_text(*destination);
    }
    subscription.filters = advanced_filters(item);
    return subscription;
}

// Builds on subscription_from_json and adds the subject limits, which lie beside "advancedFilters"
// as plain texts, in the same record form. A "subjectBeginsWith" of "/blob" becomes the filter
// Subject, BeginsWith, "/blob".
std::optional<EventGridSubscription> system_topic_subscription_from_json(
    const nlohmann::json& item) {
    auto subscription = subscription_from_json(item);
    if (!subscription) return std::nullopt;
    std::vector<EventGridFilter> subjects;
    for (const auto& [key, operator_] :
         {std::pair{"subjectBeginsWith", "BeginsWith"}, std::pair{"subjectEndsWith", "EndsWith"}}) {
        const auto* subject = json_string_at(item, {"filter", key});
        // An empty prefix or suffix matches any subject, so it is no filter.
        if (subject && !subject->empty()) {
            subjects.push_back(EventGridFilter{"Subject", operator_, {*subject}});
        }
    }
    // Inserting both at once keeps the prefix filter before the suffix filter; inserting them one
    // by one at the front would reverse them.
    subscription->filters.insert(subscription->filters.begin(),
                                 std::make_move_iterator(subjects.begin()),
                                 std::make_move_iterator(subjects.end()));
    return subscription;
}

Result<std::vector<EventGridTopic>> list_eventgrid_topics(std::string_view subscription,
                                                          std::string_view resource_group) {
    return run_listing<EventGridTopic>(
        {"eventgrid", "topic", "list", "--subscription", std::string(subscription),
         "--resource-group", std::string(resource_group), "--output", "json"},
        topic_from_json);
}

Result<std::vector<EventGridSystemTopic>> list_eventgrid_system_topics(
    std::string_view subscription, std::string_view resource_group) {
    return run_listing<EventGridSystemTopic>(
        {"eventgrid", "system-topic", "list", "--subscription", std::string(subscription),
         "--resource-group", std::string(resource_group), "--output", "json"},
        system_topic_from_json);
}

// The source id is the id that list_eventgrid_topics returned for the topic.
Result<std::vector<EventGridSubscription>> list_eventgrid_subscriptions(
    std::string_view subscription, std::string_view source_resource_id) {
    return run_listing<EventGridSubscription>(
        {"eventgrid", "event-subscription", "list", "--subscription", std::string(subscription),
         "--source-resource-id", std::string(source_resource_id), "--output", "json"},
        subscription_from_json);
}

// Unlike custom topics, a system topic is addressed by resource group and name, not by resource
// id.
Result<std::vector<EventGridSubscription>> list_system_topic_subscriptions(
    std::string_view subscription, std::string_view resource_group,
    std::string_view system_topic_name) {
    return run_listing<EventGridSubscription>(
        {"eventgrid", "system-topic", "event-subscription", "list", "--subscription",
         std::string(subscription), "--resource-group", std::string(resource_group),
         "--system-topic-name", std::string(system_topic_name), "--output", "json"},
        system_topic_subscription_from_json);
}

// Listings run one after another: two for the topics and one for each topic found, so three custom
// and two system topics take seven. A failed listing only leaves out the routes it would have
// given.
EventGridTopology fetch_eventgrid_topology(std::string_view subscription,
                                           std::string_view resource_group) {
    EventGridTopology topology;
    if (auto topics = list_eventgrid_topics(subscription, resource_group)) {
        for (const auto& topic : topics.value()) {
            if (auto subscriptions = list_eventgrid_subscriptions(subscription, topic.id)) {
                enter_routes(topology, topic.name, subscriptions.value());
            }
        }
    }
    auto system_topics = list_eventgrid_system_topics(subscription, resource_group);
    // The routes of the custom topics are already entered and are returned even when this listing
    // fails.
    if (!system_topics) return topology;
    for (const auto& topic : system_topics.value()) {
        if (auto subscriptions =
                list_system_topic_subscriptions(subscription, resource_group, topic.name)) {
            enter_routes(topology, topic.name, subscriptions.value());
        }
    }
    return topology;
}

}  // namespace zolm::azure
