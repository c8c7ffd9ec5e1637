/*
 * Runs the Event Grid readers against scripted az output. Topics, system topics and event
 * subscriptions are parsed into records, and the topology joins them into a map from Service Bus
 * queue name to the subscription that feeds it. The argv builders give the exact commands expected
 * and the JSON builders give the answers; tests pair the two as FakeAz rules, call a reader, then
 * compare the value and often the recorded commands. A listing reports a failed az call as an
 * error, while the topology has no error to return and leaves out what it could not read.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "../../support/az_failures.hpp"
#include "../../support/fake_az.hpp"
#include "services/azure/eventgrid.hpp"

namespace zolm::azure {
namespace {

using records::EventGridFilter;
using records::EventGridSubscription;
using records::EventGridSystemTopic;
using records::EventGridTopic;
using testing::answer;
using testing::error_of;
using testing::failure;
using testing::FakeAz;
using testing::rules;
using Argv = std::vector<std::string>;
using nlohmann::json;

// Custom topics are looked up by full resource id, but a route names its topic by the short name
// from the topic listing, such as "orders".
const std::string kTopicA =
    "/subscriptions/s/resourceGroups/rg/providers/Microsoft.EventGrid/topics/orders";
const std::string kTopicB =
    "/subscriptions/s/resourceGroups/rg/providers/Microsoft.EventGrid/topics/billing";
// Ends in a slash so that a queue name can be appended; the reader is expected to give back that
// last segment alone.
const std::string kQueues =
    "/subscriptions/s/resourceGroups/rg/providers/Microsoft.ServiceBus/namespaces/sb/queues/";

Argv topics_argv() {
    return {"eventgrid", "topic",    "list", "--subscription", "sub-1", "--resource-group",
            "rg",        "--output", "json"};
}
Argv system_topics_argv() {
    return {"eventgrid", "system-topic", "list", "--subscription", "sub-1", "--resource-group",
            "rg",        "--output",     "json"};
}
// A custom topic is addressed by its resource id alone, so no resource group is passed, unlike the
// system topic command below, which needs the group and the topic's name.
Argv subscriptions_argv(const std::string& id) {
    return {"eventgrid", "event-subscription",   "list", "--subscription",
            "sub-1",     "--source-resource-id", id,     "--output",
            "json"};
}
Argv system_subscriptions_argv(const std::string& topic) {
    return {"eventgrid",           "system-topic", "event-subscription", "list",
            "--subscription",      "sub-1",        "--resource-group",   "rg",
            "--system-topic-name", topic,          "--output",           "json"};
}

// An event subscription as az prints it: the destination's properties beside its endpoint type.
json event_subscription(const std::string& name, json destination, json filter = nullptr) {
    // A filter left out becomes a JSON null and not a missing key, so tests that pass none also
    // cover reading a null filter.
    return {{"name", name},
            {"id", kTopicA + "/providers/Microsoft.EventGrid/eventSubscriptions/" + name},
            {"type", "Microsoft.EventGrid/eventSubscriptions"},
            {"provisioningState", "Succeeded"},
            {"eventDeliverySchema", "EventGridSchema"},
            {"destination", std::move(destination)},
            {"filter", std::move(filter)},
            {"retryPolicy", {{"eventTimeToLiveInMinutes", 1440}, {"maxDeliveryAttempts", 30}}}};
}

// A subscription that delivers with the topic's managed identity: az prints a null "destination"
// and the destination, of the same shape, beside the identity.
json identity_subscription(const std::string& name, json destination,
                           const std::string& identity_type, json filter = nullptr) {
    // The filter stays at the top level while the destination moves, so a reader has to combine
    // both places for one subscription.
    json subscription = event_subscription(name, nullptr, std::move(filter));
    // Just "UserAssigned" comes with the resource id of an identity; other types get null. The
    // expected records keep the type, not this id.
    const json user_assigned = identity_type == "UserAssigned"
                                   ? json(
                                         "/subscriptions/s/resourceGroups/rg/providers/"
                                         "Microsoft.ManagedIdentity/userAssignedIdentities/id-eg")
                                   : json(nullptr);
    subscription["deliveryWithResourceIdentity"] = {
        {"identity", {{"type", identity_type}, {"userAssignedIdentity", user_assigned}}},
        {"destination", std::move(destination)}};
    return subscription;
}

// The queue name appears solely as the last segment of the resource id: for "orders" the id ends
// in "/queues/orders", and the record's target must be "orders".
json queue_destination(const std::string& queue) {
    return {{"endpointType", "ServiceBusQueue"},
            {"resourceId", kQueues + queue},
            {"deliveryAttributeMappings", nullptr}};
}

json queue_subscription(const std::string& name, const std::string& queue) {
    return event_subscription(name, queue_destination(queue));
}

// A webhook's full address is never printed unless asked for: az gives its base address.
json webhook_subscription(const std::string& name, const std::string& base_url,
                          json filter = nullptr) {
    // With "endpointUrl" null, the target can come from "endpointBaseUrl" alone.
    return event_subscription(name,
                              {{"endpointType", "WebHook"},
                               {"endpointBaseUrl", base_url},
                               {"endpointUrl", nullptr},
                               {"maxEventsPerBatch", 1},
                               {"preferredBatchSizeInKilobytes", 64}},
                              std::move(filter));
}

template <class Body>
auto with_empty_path(Body body) {
    // Must stay in scope while body runs. The return value is built before this local is
    // destroyed, so the result is computed under the changed PATH.
    testing::NoAzOnPath no_az;
    return body();
}

TEST(EventGridListing, TopicsAndSystemTopics) {
    // A topic needs both a name and an id that are strings: of the five elements, those with no
    // id, with the number 5 as name, and with plain text in place of an object are dropped. Other
    // fields are optional, so a null or absent endpoint, source or topic type reads as an empty
    // string and the topic is kept.
    FakeAz az(rules({
        {{"argv", topics_argv()},
         {"stdout_json",
          json::array({{{"name", "orders"},
                        {"id", kTopicA},
                        {"endpoint", "https://orders.eg/api"},
                        {"location", "westeurope"}},
                       {{"name", "no-endpoint"}, {"id", "/t/2"}, {"endpoint", nullptr}},
                       {{"name", "no-id"}},
                       {{"name", 5}, {"id", "/t/3"}},
                       "not an object"})}},
        // An object wrapping its items in "value" reads like the array itself.
        {{"argv", system_topics_argv()},
         {"stdout_json",
          {{"value", json::array({{{"name", "st"},
                                   {"id", "/st/1"},
                                   {"source", "/storage/acct"},
                                   {"topicType", "Microsoft.Storage.StorageAccounts"}},
                                  {{"name", "bare"}, {"id", "/st/2"}},
                                  {{"id", "/st/3"}}})}}}},
    }));
    auto topics = list_eventgrid_topics("sub-1", "rg");
    ASSERT_TRUE(topics.ok()) << topics.error();
    EXPECT_EQ(topics.value(), (std::vector<EventGridTopic>{
                                  {"orders", kTopicA, "https://orders.eg/api"},
                                  {"no-endpoint", "/t/2", ""},
                              }));
    auto system_topics = list_eventgrid_system_topics("sub-1", "rg");
    ASSERT_TRUE(system_topics.ok()) << system_topics.error();
    EXPECT_EQ(system_topics.value(),
              (std::vector<EventGridSystemTopic>{
                  {"st", "/st/1", "/storage/acct", "Microsoft.Storage.StorageAccounts"},
                  {"bare", "/st/2", "", ""},
              }));
    // One command for each listing, with no retry or extra lookup between them.
    EXPECT_EQ(az.argvs(), (std::vector<Argv>{topics_argv(), system_topics_argv()}));
}

TEST(EventGridListing, OutputsWithoutItemsAreEmptyLists) {
    // Valid JSON that holds no array, neither at the top nor under "value", counts as no items and
    // not as a failure. This differs from the variable group listing, which refuses an object.
    for (const char* output : {"null", "{}", "{\"value\": 3}", "\"text\"", "[]"}) {
        FakeAz az(rules({answer(topics_argv(), output)}));
        auto topics = list_eventgrid_topics("sub-1", "rg");
        ASSERT_TRUE(topics.ok()) << output << ": " << topics.error();
        EXPECT_TRUE(topics->empty()) << output;
    }
}

TEST(EventGridListing, SubscriptionsReadDestinationsAndFilters) {
    // Its last segment is "stacct", so a reader that took the last segment for storage queues as
    // it does for Service Bus queues would report the account and not "incoming".
    const std::string storage =
        "/subscriptions/s/resourceGroups/rg/providers/Microsoft.Storage/storageAccounts/stacct";
    // Eight elements give seven records, since the one without a name is dropped, while one with a
    // null destination is kept with empty type and target. A single "value" becomes a list of one,
    // a null inside "values" is left out, and what is not a string is kept as its JSON text: 2.5
    // as "2.5", the pair as "[1,10]". An element that is no object still yields a blank filter, so
    // the number of filters is preserved.
    const json listing = json::array({
        queue_subscription("to-orders", "orders"),
        webhook_subscription(
            "hook", "https://hook.example/api/events",
            {{"subjectBeginsWith", "/blobServices/default/containers/in"},
             {"subjectEndsWith", ""},
             {"includedEventTypes", json::array({"Microsoft.Storage.BlobCreated"})},
             {"advancedFilters",
              json::array({{{"key", "data.kind"},
                            {"operatorType", "StringIn"},
                            {"values", json::array({"a", "b", nullptr})}},
                           {{"key", "data.n"}, {"operatorType", "NumberGreaterThan"}, {"value", 5}},
                           {{"key", "data.size"},
                            {"operatorType", "NumberIn"},
                            {"values", json::array({1, 2.5})}},
                           {{"key", "data.ok"}, {"operatorType", "BoolEquals"}, {"value", false}},
                           {{"key", "data.r"},
                            {"operatorType", "NumberInRange"},
                            {"values", json::array({json::array({1, 10})})}},
                           {{"key", "data.id"}, {"operatorType", "IsNotNull"}},
                           "odd element"})}}),
        // A storage queue's resource id names its account; the queue has a field of its own.
        event_subscription("to-storage", {{"endpointType", "StorageQueue"},
                                          {"resourceId", storage},
                                          {"queueName", "incoming"},
                                          {"queueMessageTimeToLiveInSeconds", 300}}),
        event_subscription("to-function", {{"endpointType", "AzureFunction"},
                                           {"resourceId",
                                            "/subscriptions/s/resourceGroups/rg/providers/"
                                            "Microsoft.Web/sites/fa/functions/Ingest"},
                                           {"maxEventsPerBatch", 1}}),
        event_subscription("no-destination", nullptr, {{"advancedFilters", "not an array"}}),
        {{"destination", {{"endpointType", "WebHook"}}}},
        identity_subscription("to-orders-as-topic", queue_destination("orders"), "SystemAssigned",
                              {{"subjectEndsWith", ".json"}, {"advancedFilters", json::array()}}),
        identity_subscription("to-storage-as-identity",
                              {{"endpointType", "StorageQueue"},
                               {"resourceId", storage},
                               {"queueName", "incoming"},
                               {"queueMessageTimeToLiveInSeconds", 300}},
                              "UserAssigned"),
    });
    // Both commands answer with the same listing, so a difference between the two results can come
    // only from how each reader treats it.
    FakeAz az(rules({{{"argv", subscriptions_argv(kTopicA)}, {"stdout_json", listing}},
                     {{"argv", system_subscriptions_argv("st")}, {"stdout_json", listing}}}));
    // Subscriptions of custom topics carry no subject filters, even when az prints them.
    const std::vector<EventGridSubscription> of_custom_topic{
        {"to-orders", "ServiceBusQueue", "orders", {}, ""},
        {"hook",
         "WebHook",
         "https://hook.example/api/events",
         {{"data.kind", "StringIn", {"a", "b"}},
          {"data.n", "NumberGreaterThan", {"5"}},
          {"data.size", "NumberIn", {"1", "2.5"}},
          {"data.ok", "BoolEquals", {"false"}},
          {"data.r", "NumberInRange", {"[1,10]"}},
          {"data.id", "IsNotNull", {}},
          {"", "", {}}},
         ""},
        {"to-storage", "StorageQueue", "incoming", {}, ""},
        {"to-function", "AzureFunction", "Ingest", {}, ""},
        {"no-destination", "", "", {}, ""},
        {"to-orders-as-topic", "ServiceBusQueue", "orders", {}, "SystemAssigned"},
        {"to-storage-as-identity", "StorageQueue", "incoming", {}, "UserAssigned"},
    };
    auto of_topic = list_eventgrid_subscriptions("sub-1", kTopicA);
    ASSERT_TRUE(of_topic.ok()) << of_topic.error();
    EXPECT_EQ(of_topic.value(), of_custom_topic);

    // A system topic's subscriptions put their subject filters first.
    auto of_system = of_custom_topic;
    // Index 1 is "hook". Its empty "subjectEndsWith" adds no filter, so one entry goes in front
    // and its seven advanced filters become eight in total.
    of_system[1].filters.insert(of_system[1].filters.begin(),
                                {"Subject", "BeginsWith", {"/blobServices/default/containers/in"}});
    // Index 5 is "to-orders-as-topic", as the nameless element before it takes no place in the
    // result. Its advanced filter list is empty, which leaves the subject filter alone.
    of_system[5].filters = {{"Subject", "EndsWith", {".json"}}};
    auto of_system_topic = list_system_topic_subscriptions("sub-1", "rg", "st");
    ASSERT_TRUE(of_system_topic.ok()) << of_system_topic.error();
    EXPECT_EQ(of_system_topic.value(), of_system);
    EXPECT_EQ(az.argvs(),
              (std::vector<Argv>{subscriptions_argv(kTopicA), system_subscriptions_argv("st")}));
}

TEST(EventGridListing, FailureCases) {
    // All four readers share one error prefix, so the text does not tell which listing failed.
    // Stderr is passed on as it came, without the trimming that the variable group calls do.
    testing::expect_az_failure_cases({
        {"topics", [] { return error_of(list_eventgrid_topics("sub-1", "rg")); },
         "az eventgrid failed", Stderr::AsIs, true},
        {"system topics", [] { return error_of(list_eventgrid_system_topics("sub-1", "rg")); },
         "az eventgrid failed", Stderr::AsIs, true},
        {"subscriptions", [] { return error_of(list_eventgrid_subscriptions("sub-1", kTopicA)); },
         "az eventgrid failed", Stderr::AsIs, true},
        {"system topic subscriptions",
         [] { return error_of(list_system_topic_subscriptions("sub-1", "rg", "st")); },
         "az eventgrid failed", Stderr::AsIs, true},
    });
}

TEST(EventGridTopology, RoutesIntoQueues) {
    const EventGridFilter kind{"data.kind", "StringIn", {"order"}};
    json filtered = queue_subscription("orders-in", "orders");
    // Set afterwards because queue_subscription takes no filter and leaves a null there.
    filtered["filter"] = {{"advancedFilters", json::array({{{"key", "data.kind"},
                                                            {"operatorType", "StringIn"},
                                                            {"values", json::array({"order"})}}})}};
    // The two managed-identity subscriptions form a pair: each has a "subjectBeginsWith", but
    // "refunds-in" belongs to a custom topic and must lose it, while "returns-in" belongs to a
    // system topic and must keep it. The storage queue is named "orders" on purpose, and it is
    // read after the Service Bus route of that name, so it would overwrite that route if endpoint
    // types were not checked.
    FakeAz az(rules({
        {{"argv", topics_argv()},
         {"stdout_json", json::array({{{"name", "orders"}, {"id", kTopicA}},
                                      {{"name", "billing"}, {"id", kTopicB}}})}},
        // The first topic's subscriptions cannot be listed; the second topic still counts.
        failure(subscriptions_argv(kTopicA), "ERROR: throttled\n"),
        {{"argv", subscriptions_argv(kTopicB)},
         {"stdout_json",
          json::array(
              {filtered, queue_subscription("invoices-in", "invoices"),
               queue_subscription("shared-1", "shared"),
               webhook_subscription("hook", "https://h/x"),
               identity_subscription("refunds-in", queue_destination("refunds"), "SystemAssigned",
                                     {{"subjectBeginsWith", "/refunds"}})})}},
        {{"argv", system_topics_argv()},
         {"stdout_json",
          json::array({{{"name", "st"}, {"id", "/st/1"}}, {{"name", "broken"}, {"id", "/st/2"}}})}},
        {{"argv", system_subscriptions_argv("st")},
         {"stdout_json",
          json::array({queue_subscription("shared-2", "shared"),
                       identity_subscription("returns-in", queue_destination("returns"),
                                             "UserAssigned", {{"subjectBeginsWith", "/returns"}}),
                       webhook_subscription("st-hook", "https://h/y"),
                       event_subscription("st-storage", {{"endpointType", "StorageQueue"},
                                                         {"resourceId", "/s/acct"},
                                                         {"queueName", "orders"}})})}},
        answer(system_subscriptions_argv("broken"), "not json"),
    }));

    const auto topology = fetch_eventgrid_topology("sub-1", "rg");
    // Each queue has one route, holding topic name, subscription name and filters. Two
    // subscriptions feed "shared": billing's "shared-1" is read first, then "shared-2" of "st"
    // takes its place, because system topics are read after custom ones. Nothing from the topic
    // "orders" appears, as its listing failed, and "broken" adds nothing because its output could
    // not be parsed.
    EXPECT_EQ(topology,
              (EventGridTopology{
                  {"orders", {"billing", "orders-in", {kind}}},
                  {"invoices", {"billing", "invoices-in", {}}},
                  // Delivered with a managed identity: a route all the same.
                  {"refunds", {"billing", "refunds-in", {}}},
                  {"returns", {"st", "returns-in", {{"Subject", "BeginsWith", {"/returns"}}}}},
                  // A system topic's subscription replaces the custom topic's.
                  {"shared", {"st", "shared-2", {}}},
                  // Webhooks and storage queues are no Service Bus queue, even when a
                  // storage queue shares a Service Bus queue's name.
              }));
    // Six commands, in this order: the custom topics and then their subscriptions, followed by the
    // system topics and theirs. The order decides which route wins for a shared queue, and the
    // list shows that the failure for kTopicA did not end the run.
    EXPECT_EQ(az.argvs(), (std::vector<Argv>{
                              topics_argv(),
                              subscriptions_argv(kTopicA),
                              subscriptions_argv(kTopicB),
                              system_topics_argv(),
                              system_subscriptions_argv("st"),
                              system_subscriptions_argv("broken"),
                          }));
}

TEST(EventGridTopology, FailedListingsLeaveOutTheirPart) {
    {
        // Topics fail: system topics are still listed.
        FakeAz az(rules({
            failure(topics_argv(), "ERROR: boom\n"),
            {{"argv", system_topics_argv()},
             {"stdout_json", json::array({{{"name", "st"}, {"id", "/st/1"}}})}},
            {{"argv", system_subscriptions_argv("st")},
             {"stdout_json", json::array({queue_subscription("s", "q")})}},
        }));
        // The one route left comes from the system topic. With no custom topics known, there is no
        // resource id to ask subscriptions for.
        EXPECT_EQ(fetch_eventgrid_topology("sub-1", "rg"),
                  (EventGridTopology{{"q", {"st", "s", {}}}}));
    }
    {
        // System topics fail: the custom topics' routes are kept.
        FakeAz az(rules({
            {{"argv", topics_argv()},
             {"stdout_json", json::array({{{"name", "t"}, {"id", kTopicA}}})}},
            {{"argv", subscriptions_argv(kTopicA)},
             {"stdout_json", json::array({queue_subscription("s", "q")})}},
            failure(system_topics_argv(), "ERROR: boom\n"),
        }));
        EXPECT_EQ(fetch_eventgrid_topology("sub-1", "rg"),
                  (EventGridTopology{{"q", {"t", "s", {}}}}));
        // The topics, the subscriptions of "t" and the failed system topic listing. No fourth
        // command follows, since that failure leaves no system topic name to query.
        EXPECT_EQ(az.argvs().size(), 3u);
    }
    // When az cannot be found, neither topic listing succeeds, and the result is an empty map. A
    // caller therefore cannot tell this from a resource group without routes.
    EXPECT_TRUE(with_empty_path([] { return fetch_eventgrid_topology("sub-1", "rg"); }).empty());
}

}  // namespace
}  // namespace zolm::azure
