/*
 * Checks how a workflow's JSON is reduced to a name and three lists of endpoints: triggers, sends
 * and calls. parse_workflow first picks the object that holds the definition, then goes through
 * its triggers and its actions, nested ones included, in the byte order of their names. Values of
 * an unexpected shape lead to missing entries or a "?" and not to an error. Small builders make
 * the JSON, and tables list one trigger or action per case.
 */
#include "graph/workflow_scan.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "printers.hpp"

namespace zolm::chain {
namespace {

using nlohmann::json;
using Endpoints = std::vector<EndpointRef>;

// In these braces a list of pairs that each start with a string becomes a JSON object, so the
// nesting of the braces is the nesting of the document.
json send_to(std::string_view queue) {
    return {{"type", "ServiceProvider"},
            {"inputs",
             {{"serviceProviderConfiguration", {{"operationId", "sendMessage"}}},
              {"parameters", {{"entityName", queue}}}}}};
}

// The parameters are passed in whole, so a case can give an empty object or null in their place.
json service_bus_trigger(std::string_view operation, const json& parameters) {
    return {{"type", "ServiceProvider"},
            {"inputs",
             {{"serviceProviderConfiguration", {{"operationId", operation}}},
              {"parameters", parameters}}}};
}

TEST(WorkflowScan, FindsTheDefinitionWhereverItIsKept) {
    const json definition = {{"triggers", {{"t", {{"type", "Request"}}}}},
                             {"actions", {{"s", send_to("orders")}}}};
    // Its trigger type differs from that of the real definition, so picking the wrong one would
    // show in the summary.
    const json decoy = {{"triggers", {{"t", {{"type", "EventGridTrigger"}}}}}};
    const WorkflowSummary expected{"wf", {{"http", "POST"}}, {{"queue", "orders"}}, {}};

    EXPECT_EQ(parse_workflow("wf", definition), expected);
    EXPECT_EQ(parse_workflow("wf", {{"definition", definition}}), expected);
    EXPECT_EQ(parse_workflow("wf", {{"properties", {{"definition", definition}}}}), expected);
    // The top-level "definition" wins over "properties"."definition".
    EXPECT_EQ(
        parse_workflow("wf", {{"definition", definition}, {"properties", {{"definition", decoy}}}}),
        expected);
    // "properties" without "definition" leaves the value itself as the definition.
    EXPECT_EQ(parse_workflow("wf", {{"properties", {{"kind", "Stateful"}}},
                                    {"triggers", definition["triggers"]}}),
              (WorkflowSummary{"wf", {{"http", "POST"}}, {}, {}}));
}

TEST(WorkflowScan, ValuesWithoutTheExpectedShapeGiveEmptyLists) {
    // In the last value "definition" is present but null. It is still the one taken, so the valid
    // triggers beside it are not read. Arrays in place of the "triggers" or "actions" object are
    // passed over, even when their elements would be valid.
    for (const json& value :
         {json::object(), json::array({1, 2}), json("text"), json(nullptr),
          json{{"triggers", json::array({{{"type", "Request"}}})}},
          json{{"actions", json::array({send_to("q")})}},
          json{{"definition", nullptr}, {"triggers", {{"t", {{"type", "Request"}}}}}}}) {
        SCOPED_TRACE(value.dump());
        EXPECT_EQ(parse_workflow("name as given", value),
                  (WorkflowSummary{"name as given", {}, {}, {}}));
    }
}

struct TriggerCase {
    const char* what;
    json trigger;
    Endpoints expected;
};

TEST(WorkflowScan, EveryKindOfTrigger) {
    // A request is listed as "POST" even when its inputs say "GET", and a recurrence keeps its
    // frequency but not its interval. Queue operations match when they contain a known name, so a
    // "V2" suffix is accepted; the blob operation has to match exactly. A missing queue name drops
    // the trigger, whereas a missing blob connection or path is filled with "?".
    const TriggerCase cases[] = {
        {"request",
         {{"type", "Request"}, {"kind", "Http"}, {"inputs", {{"method", "GET"}}}},
         {{"http", "POST"}}},
        {"recurrence",
         {{"type", "Recurrence"}, {"recurrence", {{"frequency", "Hour"}, {"interval", 3}}}},
         {{"recurrence", "Hour"}}},
        {"recurrence without schedule", {{"type", "Recurrence"}}, {{"recurrence", "?"}}},
        {"recurrence with numeric frequency",
         {{"type", "Recurrence"}, {"recurrence", {{"frequency", 5}}}},
         {{"recurrence", "?"}}},
        {"peek-lock queue",
         service_bus_trigger("peekLockQueueMessages", {{"queueName", "orders"}}),
         {{"queue", "orders"}}},
        {"receive queue",
         service_bus_trigger("receiveQueueMessages", {{"queueName", "orders"}}),
         {{"queue", "orders"}}},
        {"operation embedding the name",
         service_bus_trigger("peekLockQueueMessagesV2", {{"queueName", "orders"}}),
         {{"queue", "orders"}}},
        {"queue name as expression",
         service_bus_trigger("receiveQueueMessages", {{"queueName", "@{appsetting('Q')}"}}),
         {{"queue", "@{appsetting('Q')}"}}},
        {"queue name missing", service_bus_trigger("peekLockQueueMessages", json::object()), {}},
        {"queue name not text",
         service_bus_trigger("peekLockQueueMessages", {{"queueName", 7}}),
         {}},
        {"topic subscription",
         service_bus_trigger("receiveTopicMessages", {{"queueName", "orders"}}),
         {}},
        {"blob",
         {{"type", "ServiceProvider"},
          {"inputs",
           {{"serviceProviderConfiguration",
             {{"operationId", "whenABlobIsAddedOrModified"}, {"connectionName", "AzureBlob"}}},
            {"parameters", {{"path", "in/{name}"}}}}}},
         {{"blob", "AzureBlob:in/{name}"}}},
        {"blob without connection and path",
         service_bus_trigger("whenABlobIsAddedOrModified", nullptr),
         {{"blob", "?:?"}}},
        {"blob operation with a suffix",
         service_bus_trigger("whenABlobIsAddedOrModifiedV2", {{"path", "p"}}),
         {}},
        {"service provider without inputs", {{"type", "ServiceProvider"}}, {}},
        {"event grid", {{"type", "EventGridTrigger"}}, {{"eventgrid", "subscription"}}},
        {"type in other letter case", {{"type", "request"}}, {}},
        {"unknown type", {{"type", "ApiConnectionWebhook"}}, {}},
        {"type not text", {{"type", 1}}, {}},
        {"no type", {{"recurrence", {{"frequency", "Day"}}}}, {}},
        {"not an object", "Request", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto summary = parse_workflow("wf", {{"triggers", {{"t", c.trigger}}}});
        EXPECT_EQ(summary.triggers, c.expected);
        EXPECT_TRUE(summary.sends.empty());
        EXPECT_TRUE(summary.calls.empty());
    }
}

TEST(WorkflowScan, MembersAreVisitedInByteOrderOfTheirNames) {
    // Document order is deliberately not name order.
    const auto summary = parse_workflow("wf", json::parse(R"({
        "triggers": {
            "b": {"type": "EventGridTrigger"},
            "\u00e9": {"type": "Recurrence"},
            "a": {"type": "Request"},
            "B": {"type": "ServiceProvider", "inputs": {
                "serviceProviderConfiguration": {"operationId": "receiveQueueMessages"},
                "parameters": {"queueName": "upper"}}},
            "ab": {"type": "ServiceProvider", "inputs": {
                "serviceProviderConfiguration": {"operationId": "receiveQueueMessages"},
                "parameters": {"queueName": "prefix"}}}
        },
        "actions": {
            "z": {"type": "ServiceProvider", "inputs": {
                "serviceProviderConfiguration": {"operationId": "sendMessage"},
                "parameters": {"entityName": "q-z"}}},
            "Z": {"type": "ServiceProvider", "inputs": {
                "serviceProviderConfiguration": {"operationId": "sendMessage"},
                "parameters": {"entityName": "q-Z"}}},
            "y": {"type": "ServiceProvider", "inputs": {
                "serviceProviderConfiguration": {"operationId": "sendMessage"},
                "parameters": {"entityName": "q-y"}}}
        }
    })"));
    // By bytes the names sort as "B", "a", "ab", "b" and then the accented letter, whose first
    // UTF-8 byte is above all ASCII. That gives the queue "upper", the request, the queue
    // "prefix", Event Grid and the recurrence.
    EXPECT_EQ(summary.triggers, (Endpoints{{"queue", "upper"},
                                           {"http", "POST"},
                                           {"queue", "prefix"},
                                           {"eventgrid", "subscription"},
                                           {"recurrence", "?"}}));
    EXPECT_EQ(summary.sends, (Endpoints{{"queue", "q-Z"}, {"queue", "q-y"}, {"queue", "q-z"}}));
}

struct ActionCase {
    const char* what;
    json action;
    Endpoints sends;
    Endpoints calls;
};

TEST(WorkflowScan, EveryKindOfAction) {
    // Takes the entity as JSON and not as text, so that a case can pass a number.
    const auto with_entity = [](json entity, std::string_view operation = "sendMessage") {
        return json{{"type", "ServiceProvider"},
                    {"inputs",
                     {{"serviceProviderConfiguration", {{"operationId", operation}}},
                      {"parameters", {{"entityName", entity}}}}}};
    };
    const auto http = [](json headers, std::string_view type = "Http") {
        return json{{"type", type}, {"inputs", {{"method", "POST"}, {"headers", headers}}}};
    };
    // A queue name that depends on run-time values is left out, while an app-setting reference is
    // kept as written. An Http action counts as an Event Grid publish when the key header is
    // there, even if it holds null, but the header's name and the action's type must match in
    // letter case. A function's detail is "func:" followed by its connection name.
    const ActionCase cases[] = {
        {"send", send_to("orders"), {{"queue", "orders"}}, {}},
        {"send to a name built at run time", send_to("@{variables('q')}"), {}, {}},
        {"send to a name from the trigger", send_to("triggerBody()?['queue']"), {}, {}},
        {"send to an app-setting reference",
         send_to("@appsetting('SB_QUEUE')"),
         {{"queue", "@appsetting('SB_QUEUE')"}},
         {}},
        {"operation beginning with sendMessage", with_entity("orders", "sendMessageBatch"), {}, {}},
        {"operation in other letter case", with_entity("orders", "SendMessage"), {}, {}},
        {"entity not text", with_entity(5), {}, {}},
        {"child workflow",
         {{"type", "Workflow"}, {"inputs", {{"host", {{"workflow", {{"id", "child"}}}}}}}},
         {},
         {{"invoke", "child"}}},
        {"child workflow without id", {{"type", "Workflow"}, {"inputs", {{"host", {}}}}}, {}, {}},
        {"function",
         {{"type", "Function"}, {"inputs", {{"function", {{"connectionName", "fn-orders"}}}}}},
         {},
         {{"function", "func:fn-orders"}}},
        {"event grid publish",
         http({{"aeg-sas-key", "@parameters('key')"}}),
         {{"eventgrid", "EventGrid"}},
         {}},
        {"event grid key header holding null",
         http({{"aeg-sas-key", nullptr}}),
         {{"eventgrid", "EventGrid"}},
         {}},
        {"key header in other letter case", http({{"AEG-SAS-KEY", "k"}}), {}, {}},
        {"plain http call", http({{"Content-Type", "application/json"}}), {}, {}},
        {"http type in other letter case", http({{"aeg-sas-key", "k"}}, "HTTP"), {}, {}},
        {"unknown type", {{"type", "Compose"}, {"inputs", "x"}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto summary = parse_workflow("wf", {{"actions", {{"a", c.action}}}});
        EXPECT_EQ(summary.sends, c.sends);
        EXPECT_EQ(summary.calls, c.calls);
        EXPECT_TRUE(summary.triggers.empty());
    }
}

TEST(WorkflowScan, NestedActionsDepthFirstWithBothBranchesButNoSwitchCases) {
    // An action that sends and also has actions of its own, to show that both are listed, the
    // parent's send first.
    json parent = send_to("q-parent");
    parent["actions"] = {{"child", send_to("q-child")}};
    const json definition = {
        {"actions",
         {{"a_scope",
           {{"type", "Scope"},
            {"actions",
             {{"s1", send_to("q1")},
              {"cond",
               {{"type", "If"},
                {"actions", {{"t", send_to("q-true")}}},
                {"else", {{"actions", {{"f", send_to("q-false")}}}}}}}}}}},
          {"b_switch",
           {{"type", "Switch"},
            {"cases", {{"c1", {{"actions", {{"x", send_to("q-case")}}}}}}},
            {"default", {{"actions", {{"y", send_to("q-default")}}}}}}},
          {"c_parent", parent},
          {"d_loop",
           {{"type", "Foreach"},
            {"actions",
             {{"call",
               {{"type", "Workflow"},
                {"inputs", {{"host", {{"workflow", {{"id", "child-wf"}}}}}}}}}}},
            {"runAfter",
             {{"x", {{"type", "not an action"}, {"actions", {{"r", send_to("q-run-after")}}}}}}}}},
          {"e_last", send_to("q-last")},
          {"e_last_again", send_to("q-last")}}}};
    const auto summary = parse_workflow("wf", definition);
    // Inside the scope "cond" sorts before "s1", so both branches of the condition come before q1.
    // The sends in the switch's cases and default are missing, as is the one below "runAfter",
    // which is not searched even though its member has a type. q-last stands twice, since the scan
    // does not merge equal sends; build_graph does that for edges.
    EXPECT_EQ(summary.sends, (Endpoints{{"queue", "q-true"},
                                        {"queue", "q-false"},
                                        {"queue", "q1"},
                                        {"queue", "q-parent"},
                                        {"queue", "q-child"},
                                        {"queue", "q-last"},
                                        {"queue", "q-last"}}));
    EXPECT_EQ(summary.calls, (Endpoints{{"invoke", "child-wf"}}));
}

TEST(WorkflowScan, ContainerScannedAsActionsAndThroughItsOwnActionsMember) {
    // "actions" holds a typed member, so it is a set of actions; its member named "actions" is an
    // object as well, so that is scanned again afterwards.
    const json definition = {
        {"actions",
         {{"w",
           {{"type", "Scope"},
            {"actions", {{"actions", {{"k", send_to("q-inner")}}}, {"z", send_to("q-z")}}}}}}}};
    EXPECT_EQ(parse_workflow("wf", definition).sends,
              (Endpoints{{"queue", "q-z"}, {"queue", "q-inner"}}));

    // An "else" holding typed members directly is scanned like a set of actions.
    const json direct_else = {
        {"actions", {{"c", {{"type", "If"}, {"else", {{"e", send_to("q-else")}}}}}}}};
    EXPECT_EQ(parse_workflow("wf", direct_else).sends, (Endpoints{{"queue", "q-else"}}));

    // A member without a type still leads into its own actions when a later sibling shows the
    // container to be a set of actions, and a "type" that is not text shows that as well.
    json untyped_first = {{"a", {{"actions", {{"k", send_to("q-under-untyped")}}}}}};
    const auto in_scope = [](const json& container) {
        return json{{"actions", {{"s", {{"type", "Scope"}, {"actions", container}}}}}};
    };
    // No member has a "type" yet, so the container is not taken for a set of actions and "k" is
    // not reached.
    EXPECT_EQ(parse_workflow("wf", in_scope(untyped_first)).sends, Endpoints{});
    untyped_first["b"] = {{"type", 7}};
    EXPECT_EQ(parse_workflow("wf", in_scope(untyped_first)).sends,
              (Endpoints{{"queue", "q-under-untyped"}}));
}

TEST(WorkflowScan, DeeplyNestedScopesDoNotExhaustTheStack) {
    // Deep enough that a scan calling itself once per level would be likely to run out of stack.
    constexpr int kDepth = 100000;
    json actions = {{"leaf", send_to("deep")}};
    // Builds the nest from the inside out, wrapping what exists so far in one more scope on each
    // turn. Moving matters here: a copy would walk all the levels built so far, and would itself
    // go deeper with each one. After the move "actions" is set to a new object before it is used
    // again.
    for (int i = 0; i < kDepth; ++i) {
        json scope = {{"type", "Scope"}};
        scope["actions"] = std::move(actions);
        actions = json::object();
        actions["s"] = std::move(scope);
    }
    json definition = json::object();
    definition["actions"] = std::move(actions);
    EXPECT_EQ(parse_workflow("wf", definition).sends, (Endpoints{{"queue", "deep"}}));
}

TEST(WorkflowScan, EndpointText) {
    // Kind and detail are joined with one colon, and nothing is escaped or left out, so "?:?"
    // keeps its own colon and two empty parts still give ":".
    EXPECT_EQ(format_endpoint({"queue", "orders"}), "queue:orders");
    EXPECT_EQ(format_endpoint({"blob", "?:?"}), "blob:?:?");
    EXPECT_EQ(format_endpoint({"", ""}), ":");
}

}  // namespace
}  // namespace zolm::chain
