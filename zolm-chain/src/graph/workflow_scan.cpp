#include "graph/workflow_scan.hpp"

#include <array>
#include <nlohmann/json.hpp>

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

void classify_action(const json& action, std::vector<EndpointRef>& sends,
                     std::vector<EndpointRef>& calls) {
    const std::string* type = text_of(member(&action, "type"));
    if (type == nullptr) return;
    const json* inputs = member(&action, "inputs");
    if (*type == "ServiceProvider") {
        const std::string* operation =
            text_of(member_path(inputs, {"serviceProviderConfiguration", "operationId"}));
        const std::string* entity = text_of(member_path(inputs, {"parameters", "entityName"}));
        // A queue named at run time cannot be matched to a receiver; the links file covers it.
        if (operation != nullptr && *operation == "sendMessage" && entity != nullptr &&
            !contains(*entity, "@{") && !contains(*entity, "triggerBody")) {
            sends.push_back({"queue", *entity});
        }
    } else if (*type == "Workflow") {
        if (const std::string* id = text_of(member_path(inputs, {"host", "workflow", "id"}))) {
            calls.push_back({"invoke", *id});
        }
    } else if (*type == "Function") {
        if (const std::string* connection =
                text_of(member_path(inputs, {"function", "connectionName"}))) {
            calls.push_back({"function", concat({"func:", *connection})});
        }
    } else if (*type == "Http") {
        // The access-key header is what gives away a publish to an Event Grid topic.
        if (member(member(inputs, "headers"), "aeg-sas-key") != nullptr) {
            sends.push_back({"eventgrid", "EventGrid"});
        }
    }
}

// True when some member of the object is itself an object with a "type": the shape of a set of
// actions rather than of some other object.
bool holds_actions(const json& container) {
    if (!container.is_object()) return false;
    for (const auto& value : container) {
        if (member(&value, "type") != nullptr) return true;
    }
    return false;
}

}  // namespace

void scan_actions(const json& actions, std::vector<EndpointRef>& sends,
                  std::vector<EndpointRef>& calls) {
    if (!actions.is_object()) return;
    // An explicit stack instead of recursion: a definition read back from a cache file may nest
    // deeper than any call stack allows.
    struct Level {
        const json* object;
        json::const_iterator next;
    };
    std::vector<Level> stack{{&actions, actions.begin()}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.object->end()) {
            stack.pop_back();
            continue;
        }
        const json& action = *level.next;
        ++level.next;
        classify_action(action, sends, calls);

        // The containers to scan, in the order a recursive walk would take them.
        std::array<const json*, 4> nested{};
        std::size_t count = 0;
        for (const char* name : {"actions", "else"}) {
            const json* container = member(&action, name);
            if (container == nullptr) continue;
            if (holds_actions(*container)) nested[count++] = container;
            const json* inner = member(container, "actions");
            if (inner != nullptr && inner->is_object()) nested[count++] = inner;
        }
        // Pushed last-first, so that the first container is scanned first.
        while (count > 0) {
            const json* container = nested[--count];
            stack.push_back({container, container->begin()});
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
