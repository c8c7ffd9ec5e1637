#include "graph/workflow_scan.hpp"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "graph/link_kind.hpp"
#include "graph/text.hpp"

namespace zolm::chain {

namespace {

using nlohmann::json;

// The member `name` of `value`, or null when `value` is no object or lacks it. A member whose
// value is null is still found.
const json* member(const json* value, const char* name) {
    if (value == nullptr || !value->is_object()) return nullptr;
    const auto it = value->find(name);
    return it == value->end() ? nullptr : &*it;
}

const json* member_path(const json* value, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        value = member(value, name);
    }
    return value;
}

// The text of a value that is a JSON string; null otherwise.
const std::string* text_of(const json* value) {
    return value != nullptr && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

void scan_trigger(const json& trigger, std::vector<EndpointRef>& triggers) {
    const std::string* type = text_of(member(&trigger, "type"));
    if (type == nullptr) return;
    if (*type == "Request") {
        triggers.push_back({"http", "POST"});
    } else if (*type == "Recurrence") {
        const std::string* frequency = text_of(member_path(&trigger, {"recurrence", "frequency"}));
        triggers.push_back({"recurrence", frequency != nullptr ? *frequency : "?"});
    } else if (*type == "ServiceProvider") {
        const json* inputs = member(&trigger, "inputs");
        const json* config = member(inputs, "serviceProviderConfiguration");
        const std::string* operation_text = text_of(member(config, "operationId"));
        const std::string_view operation =
            operation_text != nullptr ? std::string_view(*operation_text) : std::string_view();
        const json* parameters = member(inputs, "parameters");
        if (contains(operation, "peekLockQueueMessages") ||
            contains(operation, "receiveQueueMessages")) {
            if (const std::string* queue = text_of(member(parameters, "queueName"))) {
                triggers.push_back({"queue", *queue});
            }
        }
        if (operation == "whenABlobIsAddedOrModified") {
            const std::string* connection = text_of(member(config, "connectionName"));
            const std::string* path = text_of(member(parameters, "path"));
            const std::string_view unknown = "?";
            triggers.push_back({"blob", concat({connection != nullptr ? *connection : unknown, ":",
                                                path != nullptr ? *path : unknown})});
        }
    } else if (*type == "EventGridTrigger") {
        triggers.push_back({"eventgrid", "subscription"});
    }
}

// The members of one action that the scan reads, gathered in a single pass over the action.
struct ActionParts {
    bool has_type = false;              // a member "type" of any kind
    const std::string* type = nullptr;  // its text, when it is text
    const json* inputs = nullptr;
    const json* actions = nullptr;
    const json* otherwise = nullptr;  // "else"
};

ActionParts parts_of(const json& action) {
    ActionParts parts;
    if (!action.is_object()) return parts;
    for (auto it = action.begin(); it != action.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type") {
            parts.has_type = true;
            parts.type = text_of(&*it);
        } else if (key == "inputs") {
            parts.inputs = &*it;
        } else if (key == "actions") {
            parts.actions = &*it;
        } else if (key == "else") {
            parts.otherwise = &*it;
        }
    }
    return parts;
}

void classify_action(const ActionParts& action, std::vector<EndpointRef>& sends,
                     std::vector<EndpointRef>& calls) {
    if (action.type == nullptr) return;
    const std::string& type = *action.type;
    const json* inputs = action.inputs;
    if (type == "ServiceProvider") {
        const std::string* operation =
            text_of(member_path(inputs, {"serviceProviderConfiguration", "operationId"}));
        const std::string* entity = text_of(member_path(inputs, {"parameters", "entityName"}));
        // A queue named at run time cannot be matched to a receiver; the links file covers it.
        if (operation != nullptr && *operation == "sendMessage" && entity != nullptr &&
            !contains(*entity, "@{") && !contains(*entity, "triggerBody")) {
            sends.push_back({"queue", *entity});
        }
    } else if (type == "Workflow") {
        if (const std::string* id = text_of(member_path(inputs, {"host", "workflow", "id"}))) {
            calls.push_back({std::string(kInvokeLinkLabel), *id});
        }
    } else if (type == "Function") {
        if (const std::string* connection =
                text_of(member_path(inputs, {"function", "connectionName"}))) {
            calls.push_back({"function", concat({"func:", *connection})});
        }
    } else if (type == "Http") {
        // The access-key header is what gives away a publish to an Event Grid topic.
        if (member(member(inputs, "headers"), "aeg-sas-key") != nullptr) {
            sends.push_back({"eventgrid", "EventGrid"});
        }
    }
}

// One object of actions on the scan's stack. It is read lazily: `source` until its turn comes,
// then the parts of its members, each member read once, are parts[next, end) of the scan.
struct Level {
    const json* source = nullptr;
    // A nested container counts only when some member is an object with a "type": the shape of
    // a set of actions rather than of some other object. The definition's own "actions" and a
    // container's "actions" member count in any case.
    bool needs_typed_member = false;
    std::size_t next = 0;
    std::size_t end = 0;
};

}  // namespace

void scan_actions(const json& actions, std::vector<EndpointRef>& sends,
                  std::vector<EndpointRef>& calls) {
    if (!actions.is_object()) return;
    // An explicit stack instead of recursion: a definition read back from a cache file may nest
    // deeper than any call stack allows. Both buffers are kept by the thread from one scan to the
    // next: a discovery scans hundreds of definitions, and allocating afresh for each costs more
    // than the walk itself.
    thread_local std::vector<Level> stack;
    thread_local std::vector<ActionParts> parts;
    stack.clear();
    parts.clear();
    stack.push_back({&actions, false, 0, 0});
    while (!stack.empty()) {
        if (const json* source = std::exchange(stack.back().source, nullptr)) {
            // Its turn has come: read its members. A nested container's own "actions" object is
            // scanned after the container, so it goes under it on the stack.
            const std::size_t begin = parts.size();
            bool typed = false;
            const json* inner = nullptr;
            for (auto it = source->begin(); it != source->end(); ++it) {
                parts.push_back(parts_of(*it));
                typed = typed || parts.back().has_type;
                if (it.key() == "actions" && it->is_object()) inner = &*it;
            }
            const bool nested = stack.back().needs_typed_member;
            if (nested && !typed) parts.resize(begin);
            stack.pop_back();
            if (nested && inner != nullptr) stack.push_back({inner, false, 0, 0});
            stack.push_back({nullptr, false, begin, parts.size()});
            continue;
        }
        Level& level = stack.back();
        if (level.next == level.end) {
            stack.pop_back();
            continue;
        }
        const ActionParts action = parts[level.next++];
        classify_action(action, sends, calls);
        // Pushed last-first, so that "actions" is scanned before "else".
        for (const json* container : {action.otherwise, action.actions}) {
            if (container != nullptr && container->is_object()) {
                stack.push_back({container, true, 0, 0});
            }
        }
    }
}

WorkflowSummary scan_triggers(const json& definition) {
    WorkflowSummary summary;
    if (const json* triggers = member(&definition, "triggers"); triggers && triggers->is_object()) {
        for (const auto& trigger : *triggers) {
            scan_trigger(trigger, summary.triggers);
        }
    }
    if (const json* actions = member(&definition, "actions")) {
        scan_actions(*actions, summary.sends, summary.calls);
    }
    return summary;
}

WorkflowSummary parse_workflow(std::string_view name, const json& workflow) {
    const json* definition = member(&workflow, "definition");
    if (definition == nullptr) definition = member_path(&workflow, {"properties", "definition"});
    if (definition == nullptr) definition = &workflow;
    WorkflowSummary summary = scan_triggers(*definition);
    summary.name = std::string(name);
    return summary;
}

std::string format_endpoint(const EndpointRef& endpoint) {
    return concat({endpoint.kind, ":", endpoint.detail});
}

}  // namespace zolm::chain
