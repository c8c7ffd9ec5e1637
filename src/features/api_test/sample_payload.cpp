#include "features/api_test/sample_payload.hpp"

#include <filesystem>
#include <regex>

#include "records/document_file.hpp"
#include "services/unicode_case.hpp"

namespace zolm::features {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const json* member(const json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool is_nonempty_object(const json* value) {
    return value && value->is_object() && !value->empty();
}

// A schema node's type: a text, or the first text other than "null" of an array of them.
std::optional<std::string> schema_type(const json& schema) {
    const json* type = member(schema, "type");
    if (!type) return std::nullopt;
    if (type->is_string()) return type->get<std::string>();
    if (type->is_array()) {
        for (const auto& entry : *type) {
            if (entry.is_string() && entry.get_ref<const std::string&>() != "null") {
                return entry.get<std::string>();
            }
        }
    }
    return std::nullopt;
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

json property_samples(const json& properties) {
    json out = json::object();
    for (const auto& [key, schema] : properties.items()) out[key] = sample_for_property(key, schema);
    return out;
}

json msg_example(bool with_schema) {
    json msg = {{"content", json::object()},
                {"correlationId", "TEST-001"},
                {"identifier", "TEST-001"},
                {"parentId", ""}};
    if (with_schema) msg["schema"] = "";
    return msg;
}

std::string pretty_or_empty(const json& value) {
    try {
        return value.dump(2);
    } catch (const json::exception&) {
        return "{}";
    }
}

// The names read by one "triggerBody()..." expression, outermost first.
std::vector<std::vector<std::string>> trigger_body_paths(const std::string& text) {
    static const std::regex expression(R"(triggerBody\(\)\??(?:\[?'([^']+)'\]?\??)+)");
    static const std::regex step(R"(\[?'([^']+)'\]?)");
    std::vector<std::vector<std::string>> paths;
    for (std::sregex_iterator it(text.begin(), text.end(), expression), end; it != end; ++it) {
        const std::string tail = it->str().substr(13);
        std::vector<std::string> path;
        for (std::sregex_iterator s(tail.begin(), tail.end(), step); s != end; ++s) {
            path.push_back((*s)[1].str());
        }
        if (path.empty() || std::find(paths.begin(), paths.end(), path) != paths.end()) continue;
        paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace

json sample_from_schema(const std::string& name, const json& schema) {
    const auto type = schema_type(schema);
    const json* properties = member(schema, "properties");
    const bool has_properties = properties && properties->is_object();
    if (type == "array") {
        const json* items = member(schema, "items");
        return json::array({sample_from_schema("item", items ? *items : json())});
    }
    if (type == "integer" || type == "number") return 0;
    if (type == "boolean") return false;
    if (type == "object") {
        return has_properties ? property_samples(*properties) : example_value_for_key(name);
    }
    return has_properties ? property_samples(*properties) : json("text");
}

json sample_for_property(const std::string& name, const json& schema) {
    const json* type = member(schema, "type");
    bool text_property = !type || !(type->is_string() || type->is_array());
    if (!text_property) {
        const auto resolved = schema_type(schema);
        text_property = !resolved || resolved->empty() || *resolved == "string";
    }
    if (!text_property) return sample_from_schema(name, schema);

    const std::string lower = services::unicode_lower(name);
    if (contains(lower, "date") || contains(lower, "time")) return "2026-01-01T00:00:00Z";
    if (lower == "environment" || contains(lower, "env")) return "dev";
    if (lower == "type") return "com.sample.event";
    if (lower == "specversion") return "1.0";
    if (lower == "module") return "ledger";
    if (lower == "source") return "manual";
    if (contains(lower, "schema")) return "CloudEvent";
    if (contains(lower, "id") || contains(lower, "key")) return "TEST-001";
    if (contains(lower, "by") || contains(lower, "user")) return "test-user";
    if (lower == "value") return "example";
    if (contains(lower, "name")) return name;
    return "text";
}

json example_value_for_key(const std::string& name) {
    const std::string lower = services::unicode_lower(name);
    if (lower == "msg") return msg_example(true);
    if (lower == "data") return {{"msg", msg_example(false)}};
    if (lower == "cloudevent") {
        return {{"data", {{"msg", msg_example(true)}}},
                {"id", "TEST-001"},
                {"source", "manual"},
                {"specversion", "1.0"},
                {"time", "2026-01-01T00:00:00Z"},
                {"type", "com.sample.event"}};
    }
    if (lower == "zolm.workflow.error") {
        return {{"action", "Upload_to_Partner"},
                {"message", "The service provider action failed with error code 'EmptyFile'"},
                {"messageDetails", ""},
                {"workflowStack", json::array({{{"identifier", "TEST-RUN-001"},
                                                {"input", {{"name", "payments/test.txt"}}},
                                                {"name", "Send-Partner-files-broadcast"},
                                                {"startTime", "2026-01-01T10:00:00Z"}}})}};
    }
    return json::object();
}

std::string example_leaf_value(const std::string& name) {
    const std::string lower = services::unicode_lower(name);
    if (contains(lower, "error") || contains(lower, "message")) return "Something went wrong";
    if (contains(lower, "code") || contains(lower, "id") || contains(lower, "key")) {
        return "TEST-001";
    }
    if (contains(lower, "date") || contains(lower, "time")) return "2026-04-29T10:00:00Z";
    return "text";
}

std::optional<json> find_parse_json_schema(const json& actions) {
    if (!actions.is_object()) return std::nullopt;
    for (const auto& [key, action] : actions.items()) {
        const json* type = member(action, "type");
        if (type && type->is_string() && type->get_ref<const std::string&>() == "ParseJson") {
            const json* inputs = member(action, "inputs");
            const json* content = inputs ? member(*inputs, "content") : nullptr;
            const std::string text =
                content && content->is_string() ? content->get<std::string>() : std::string();
            const bool reads_trigger = contains(text, "triggerBody") ||
                                       contains(text, "triggerOutputs") ||
                                       contains(text, "contentData") || contains(text, "items(");
            const json* schema = inputs ? member(*inputs, "schema") : nullptr;
            if (reads_trigger && is_nonempty_object(schema)) return *schema;
        }
        std::vector<const json*> branches{member(action, "actions")};
        if (const json* otherwise = member(action, "else")) {
            branches.push_back(member(*otherwise, "actions"));
        }
        if (const json* cases = member(action, "cases"); cases && cases->is_object()) {
            for (const auto& [case_name, one_case] : cases->items()) {
                branches.push_back(member(one_case, "actions"));
            }
        }
        if (const json* fallback = member(action, "default")) {
            branches.push_back(member(*fallback, "actions"));
        }
        for (const json* branch : branches) {
            if (!branch || !branch->is_object()) continue;
            if (auto found = find_parse_json_schema(*branch)) return found;
        }
    }
    return std::nullopt;
}

void insert_sample_path(json& target, const std::vector<std::string>& path) {
    if (path.empty() || !target.is_object()) return;
    if (path.size() == 1) {
        if (!target.contains(path.front())) target[path.front()] = example_leaf_value(path.front());
        return;
    }
    json& next = target[path.front()];
    if (next.is_null()) next = json::object();
    if (next.is_object()) insert_sample_path(next, {path.begin() + 1, path.end()});
}

std::string build_sample_payload(const std::string& local_dir, const std::string& workflow) {
    std::error_code ec;
    fs::path root = local_dir;
    if (fs::exists(root / "logic_apps", ec)) {
        root /= "logic_apps";
    } else if (fs::exists(root / "logic-apps", ec)) {
        root /= "logic-apps";
    }
    const auto text = records::read_text_file(root / workflow / "workflow.json");
    if (!text) return "{}";
    const json document = json::parse(*text, nullptr, false);
    if (document.is_discarded()) return "{}";

    const json* inner = member(document, "definition");
    const json& definition = inner ? *inner : document;
    const json* triggers = member(definition, "triggers");
    const json* first_trigger = is_nonempty_object(triggers) ? &triggers->begin().value() : nullptr;
    bool service_bus = false;
    if (first_trigger) {
        const json* inputs = member(*first_trigger, "inputs");
        const json* config = inputs ? member(*inputs, "serviceProviderConfiguration") : nullptr;
        const json* provider = config ? member(*config, "serviceProviderId") : nullptr;
        service_bus = provider && provider->is_string() &&
                      provider->get_ref<const std::string&>() == "/serviceProviders/serviceBus";
    }

    if (const json* actions = member(definition, "actions"); actions && actions->is_object()) {
        if (auto schema = find_parse_json_schema(*actions)) {
            json sample = sample_from_schema("", *schema);
            if (service_bus && sample.is_object() && sample.size() == 1 &&
                sample.contains("contentData")) {
                return pretty_or_empty(sample["contentData"]);
            }
            return pretty_or_empty(sample);
        }
    }
    if (first_trigger) {
        const json* inputs = member(*first_trigger, "inputs");
        const json* schema = inputs ? member(*inputs, "schema") : nullptr;
        if (is_nonempty_object(schema)) return pretty_or_empty(sample_from_schema("", *schema));
    }
    json sample = json::object();
    for (const auto& path : trigger_body_paths(*text)) insert_sample_path(sample, path);
    return pretty_or_empty(sample);
}

}  // namespace zolm::features
