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

const std::string kTopicA =
    "/subscriptions/s/resourceGroups/rg/providers/Microsoft.EventGrid/topics/orders";
const std::string kTopicB =
    "/subscriptions/s/resourceGroups/rg/providers/Microsoft.EventGrid/topics/billing";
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

json queue_subscription(const std::string& name, const std::string& queue) {
    return {
        {"name", name},
        {"destination",
         {{"endpointType", "ServiceBusQueue"}, {"properties", {{"resourceId", kQueues + queue}}}}}};
}

template <class Body>
auto with_empty_path(Body body) {
    testing::NoAzOnPath no_az;
    return body();
}

TEST(EventGridListing, TopicsAndSystemTopics) {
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
    EXPECT_EQ(az.argvs(), (std::vector<Argv>{topics_argv(), system_topics_argv()}));
}

TEST(EventGridListing, OutputsWithoutItemsAreEmptyLists) {
    for (const char* output : {"null", "{}", "{\"value\": 3}", "\"text\"", "[]"}) {
        FakeAz az(rules({answer(topics_argv(), output)}));
        auto topics = list_eventgrid_topics("sub-1", "rg");
        ASSERT_TRUE(topics.ok()) << output << ": " << topics.error();
        EXPECT_TRUE(topics->empty()) << output;
    }
}

TEST(EventGridListing, SubscriptionsOfCustomTopics) {
    const json listing = json::array({
        queue_subscription("to-orders", "orders"),
        {{"name", "hook"},
         {"destination",
          {{"endpointType", "WebHook"},
           {"properties", {{"endpointUrl", "https://hook.example/x"}}}}},
         {"filter",
          {{"subjectBeginsWith", "/blobs/"},
           {"advancedFilters",
            json::array({{{"key", "data.kind"},
                          {"operatorType", "StringIn"},
                          {"values", json::array({"a", 1, "b", nullptr})},
                          {"value", "ignored"}},
                         {{"key", "data.n"}, {"operatorType", "NumberGreaterThan"}, {"value", "5"}},
                         {{"operatorType", "IsNotNull"}},
                         {{"key", "e"}, {"values", json::array()}, {"value", "not used"}},
                         "odd element"})}}}},
        {{"name", "slash-end"},
         {"destination", {{"properties", {{"resourceId", "/a/b/"}}}}},
         {"filter", {{"advancedFilters", "not an array"}}}},
        {{"name", "no-slash"}, {"destination", {{"properties", {{"resourceId", "plain"}}}}}},
        {{"destination", {{"endpointType", "WebHook"}}}},
    });
    FakeAz az(rules({{{"argv", subscriptions_argv(kTopicA)}, {"stdout_json", listing}}}));
    auto subscriptions = list_eventgrid_subscriptions("sub-1", kTopicA);
    ASSERT_TRUE(subscriptions.ok()) << subscriptions.error();
    EXPECT_EQ(subscriptions.value(),
              (std::vector<EventGridSubscription>{
                  {"to-orders", "ServiceBusQueue", "orders", {}},
                  // A custom topic's webhook has no queue; subject filters are not read here.
                  {"hook",
                   "WebHook",
                   "",
                   {{"data.kind", "StringIn", {"a", "b"}},
                    {"data.n", "NumberGreaterThan", {"5"}},
                    {"", "IsNotNull", {}},
                    {"e", "", {}},
                    {"", "", {}}}},
                  {"slash-end", "", "", {}},
                  {"no-slash", "", "plain", {}},
              }));
    EXPECT_EQ(az.argvs(), std::vector<Argv>{subscriptions_argv(kTopicA)});
}

TEST(EventGridListing, SubscriptionsOfSystemTopics) {
    const json listing = json::array({
        {{"name", "hook"},
         {"destination",
          {{"endpointType", "WebHook"},
           {"properties", {{"endpointUrl", "https://hook.example/x"}}}}},
         {"filter",
          {{"subjectBeginsWith", "/blobServices/default/containers/in"},
           {"subjectEndsWith", ".json"},
           {"advancedFilters", json::array({{{"key", "data.api"},
                                             {"operatorType", "StringIn"},
                                             {"values", json::array({"PutBlob"})}}})}}}},
        {{"name", "empty-subject"},
         {"destination",
          {{"properties", {{"resourceId", kQueues + "blobs"}, {"endpointUrl", "u"}}}}},
         {"filter", {{"subjectBeginsWith", ""}, {"subjectEndsWith", 3}}}},
        {{"name", "nowhere"}},
        {{"name", 1}},
    });
    FakeAz az(rules({{{"argv", system_subscriptions_argv("st")}, {"stdout_json", listing}}}));
    auto subscriptions = list_system_topic_subscriptions("sub-1", "rg", "st");
    ASSERT_TRUE(subscriptions.ok()) << subscriptions.error();
    EXPECT_EQ(subscriptions.value(),
              (std::vector<EventGridSubscription>{
                  {"hook",
                   "WebHook",
                   "https://hook.example/x",
                   {{"Subject", "BeginsWith", {"/blobServices/default/containers/in"}},
                    {"Subject", "EndsWith", {".json"}},
                    {"data.api", "StringIn", {"PutBlob"}}}},
                  {"empty-subject", "", "blobs", {}},
                  {"nowhere", "", "", {}},
              }));
}

TEST(EventGridListing, FailureCases) {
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
    filtered["filter"] = {{"advancedFilters", json::array({{{"key", "data.kind"},
                                                            {"operatorType", "StringIn"},
                                                            {"values", json::array({"order"})}}})}};
    FakeAz az(rules({
        {{"argv", topics_argv()},
         {"stdout_json", json::array({{{"name", "orders"}, {"id", kTopicA}},
                                      {{"name", "billing"}, {"id", kTopicB}}})}},
        // The first topic's subscriptions cannot be listed; the second topic still counts.
        failure(subscriptions_argv(kTopicA), "ERROR: throttled\n"),
        {{"argv", subscriptions_argv(kTopicB)},
         {"stdout_json",
          json::array({filtered,
                       queue_subscription("invoices-in", "invoices"),
                       queue_subscription("shared-1", "shared"),
                       {{"name", "hook"},
                        {"destination", {{"properties", {{"endpointUrl", "https://h/x"}}}}}}})}},
        {{"argv", system_topics_argv()},
         {"stdout_json",
          json::array({{{"name", "st"}, {"id", "/st/1"}}, {{"name", "broken"}, {"id", "/st/2"}}})}},
        {{"argv", system_subscriptions_argv("st")},
         {"stdout_json",
          json::array({queue_subscription("shared-2", "shared"),
                       {{"name", "st-hook"},
                        {"destination", {{"properties", {{"endpointUrl", "https://h/y"}}}}}}})}},
        answer(system_subscriptions_argv("broken"), "not json"),
    }));

    const auto topology = fetch_eventgrid_topology("sub-1", "rg");
    EXPECT_EQ(topology, (EventGridTopology{
                            {"orders", {"billing", "orders-in", {kind}}},
                            {"invoices", {"billing", "invoices-in", {}}},
                            // A system topic's subscription replaces the custom topic's.
                            {"shared", {"st", "shared-2", {}}},
                            // A system topic's webhook is entered under its address.
                            {"https://h/y", {"st", "st-hook", {}}},
                        }));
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
        EXPECT_EQ(az.argvs().size(), 3u);
    }
    EXPECT_TRUE(with_empty_path([] { return fetch_eventgrid_topology("sub-1", "rg"); }).empty());
}

}  // namespace
}  // namespace zolm::azure
