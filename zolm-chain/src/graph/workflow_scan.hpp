#pragma once
// The reduced form of one Logic App workflow that the chain model works from: what starts it,
// which queues and events it feeds, which workflows and functions it calls.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace zolm::chain {

// One endpoint of a workflow. Kinds: "http", "recurrence", "queue", "blob", "eventgrid" (triggers);
// "queue", "eventgrid" (sends); "invoke", "function" (calls).
struct EndpointRef {
    std::string kind;
    std::string detail;

    bool operator==(const EndpointRef&) const = default;
};

// Lists keep the order in which the scan meets the endpoints, duplicates included.
struct WorkflowSummary {
    std::string name;
    std::vector<EndpointRef> triggers;
    std::vector<EndpointRef> sends;
    std::vector<EndpointRef> calls;

    bool operator==(const WorkflowSummary&) const = default;
};

// The summary of one workflow value: its definition under "definition", under
// "properties"."definition", or the value itself. Never fails; what it does not recognise simply
// adds no endpoint.
//
// Object members are visited in ascending byte order of their names, which is the order in which
// nlohmann::json keeps them; that order fixes the order of the lists.
WorkflowSummary parse_workflow(std::string_view name, const nlohmann::json& workflow);

// Triggers of the definition's "triggers", then sends and calls of its "actions"; empty name.
WorkflowSummary scan_triggers(const nlohmann::json& definition);

// Appends the sends and calls of an actions object and of the containers nested in it (scopes,
// loops, both branches of a condition; not the cases of a switch), depth-first and pre-order.
// Anything but an object adds nothing.
void scan_actions(const nlohmann::json& actions, std::vector<EndpointRef>& sends,
                  std::vector<EndpointRef>& calls);

// An endpoint as the views show it: kind, ":", detail.
std::string format_endpoint(const EndpointRef& endpoint);

}  // namespace zolm::chain
