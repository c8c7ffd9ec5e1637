/*
 * Turns the text of a workflow definition into example JSON by trying several sources and stopping
 * at the first that yields something. Schemas are walked by sample_from_schema and
 * sample_for_property, which call each other through property_samples; without a schema, quoted
 * names are cut out of the raw text and merged by insert_sample_path. The recursive walks have no
 * depth limit of their own and rely on the check at the start of sample_payload_from_definition. A
 * definition that cannot be read or parsed ends as "{}".
 */
#include "features/api_test/sample_payload.hpp"

#include <filesystem>
#include <set>

#include "records/document_file.hpp"
#include "records/json_reader.hpp"
#include "services/unicode_case.hpp"

namespace zolm::features {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Gives null both for a missing key and for a value that is not an object, so look-ups can be
// chained on input of any shape. The pointer leads into the given object and is good only while
// that object lives unchanged.
const json* member(const json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// An empty schema {} counts as no schema, so the search goes on to the next source instead of
// ending with a sample that says nothing.
bool is_nonempty_object(const json* value) {
    return value && value->is_object() && !value->empty();
}

// A schema node's type: a text, or the first text other than "null" of an array of them.
std::optional<std::string> schema_type(const json& schema) {
    const json* type = member(schema, "type");
    if (!type) return std::nullopt;
    if (type->is_string()) return type->get<std::string>();
    if (type->is_array()) {
        // Skipping "null" gives a nullable field a real value: ["null", "integer"] resolves to
        // "integer" and so to the sample 0. An array without any other text falls through to none.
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
    for (const auto& [key, schema] : properties.items())
        out[key] = sample_for_property(key, schema);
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
    // dump throws on a text that is not valid UTF-8.
    try {
        return value.dump(2);
    } catch (const json::exception&) {
        return "{}";
    }
}

// The step of a "triggerBody()" path that starts at `at`: an optional "[", a name in single
// quotes, an optional "]" and an optional "?". Moves `at` past it; none when there is no step.
std::optional<std::string> path_step(std::string_view text, std::size_t& at) {
    // Works on a copy of the position, so a failed step leaves `at` just behind the last complete
    // one. For "['a']?['b']" from 0, the quotes are at 1 and 3, "]" and "?" are skipped, and `at`
    // becomes 6, where the next step starts.
    std::size_t i = at;
    if (i < text.size() && text[i] == '[') ++i;
    if (i >= text.size() || text[i] != '\'') return std::nullopt;
    const std::size_t close = text.find('\'', i + 1);
    // An unclosed quote and an empty name '' are both no step, so they end the path.
    if (close == std::string_view::npos || close == i + 1) return std::nullopt;
    std::string name(text.substr(i + 1, close - i - 1));
    i = close + 1;
    if (i < text.size() && text[i] == ']') ++i;
    if (i < text.size() && text[i] == '?') ++i;
    at = i;
    return name;
}

// The names read by each "triggerBody()['a']?['b']..." expression, outermost first, each path
// once. Paths longer than kMaxJsonDepth are left out: the sample could not be written.
std::vector<std::vector<std::string>> trigger_body_paths(std::string_view text) {
    constexpr std::string_view kCall = "triggerBody()";
    std::vector<std::vector<std::string>> paths;
    std::set<std::vector<std::string>> seen;
    for (std::size_t at = text.find(kCall); at != std::string_view::npos;
         at = text.find(kCall, at)) {
        // Moving past the call first guarantees progress: the next search starts behind it and
        // behind the steps read, even when no step follows.
        at += kCall.size();
        if (at < text.size() && text[at] == '?') ++at;
        std::vector<std::string> path;
        while (auto step = path_step(text, at))
            path.push_back(std::move(*step));
        if (path.empty() || path.size() >= records::kMaxJsonDepth) continue;
        // insert copies the path into the set, so the original is still whole and can be moved
        // into the result. The set finds duplicates while the vector keeps the order of first
        // appearance.
        if (seen.insert(path).second) paths.push_back(std::move(path));
    }
    return paths;
}

}  // namespace

// Without a type the properties decide: an object when they are there, "text" otherwise. Types
// without a branch of their own end the same way.
json sample_from_schema(const std::string& name, const json& schema) {
    const auto type = schema_type(schema);
    const json* properties = member(schema, "properties");
    const bool has_properties = properties && properties->is_object();
    if (type == "array") {
        const json* items = member(schema, "items");
        // A null value stands in for missing items: it has neither type nor properties, so such an
        // array becomes ["text"].
        static const json kNoSchema;
        json array = json::array();
        array.push_back(sample_from_schema("item", items ? *items : kNoSchema));
        return array;
    }
    if (type == "integer" || type == "number") return 0;
    if (type == "boolean") return false;
    if (type == "object") {
        // An empty "properties" object still counts as declared and gives {}; the examples chosen
        // by name are used only when the member is missing or is not an object.
        return has_properties ? property_samples(*properties) : example_value_for_key(name);
    }
    return has_properties ? property_samples(*properties) : json("text");
}

json sample_for_property(const std::string& name, const json& schema) {
    const json* type = member(schema, "type");
    // A text is chosen by name when the type is missing, is neither a text nor an array, or
    // resolves to nothing, to "" or to "string". Other types go to sample_from_schema. A property
    // with nested properties but no type therefore gets a text here, although the same schema at
    // the root gives an object.
    bool text_property = !type || !(type->is_string() || type->is_array());
    if (!text_property) {
        const auto resolved = schema_type(schema);
        text_property = !resolved || resolved->empty() || *resolved == "string";
    }
    if (!text_property) return sample_from_schema(name, schema);

    const std::string lower = services::unicode_lower(name);
    // The first match wins and many tests look for a part of the name, so their order matters:
    // "userId" contains both "id" and "user" and gives "TEST-001", while "createdBy" gets as far
    // as "by" and gives "test-user".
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
    // Returns the name with its own capitals, not the lower-case form: "fileName" gives
    // "fileName".
    if (contains(lower, "name")) return name;
    return "text";
}

json example_value_for_key(const std::string& name) {
    const std::string lower = services::unicode_lower(name);
    if (lower == "msg") return msg_example(true);
    // The double braces make an object with one member; a single pair would make the array ["msg",
    // ...].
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

// The order differs from sample_for_property: "error" and "message" come first, so "errorCode"
// gives "Something went wrong" and not "TEST-001".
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
    // Each action is tested itself, then its branches are searched, and only then its next
    // sibling.
    for (const auto& [key, action] : actions.items()) {
        const json* type = member(action, "type");
        if (type && type->is_string() && type->get_ref<const std::string&>() == "ParseJson") {
            const json* inputs = member(action, "inputs");
            const json* content = inputs ? member(*inputs, "content") : nullptr;
            const std::string text =
                content && content->is_string() ? content->get<std::string>() : std::string();
            // One of these four parts in the content is enough. An action that parses something
            // else, such as "@body('Get')", is passed over, though the branches below it are still
            // searched.
            const bool reads_trigger = contains(text, "triggerBody") ||
                                       contains(text, "triggerOutputs") ||
                                       contains(text, "contentData") || contains(text, "items(");
            const json* schema = inputs ? member(*inputs, "schema") : nullptr;
            if (reads_trigger && is_nonempty_object(schema)) return *schema;
        }
        // Absent branches go in as null and are skipped in the loop below. The order of adding is
        // the order of searching: own actions, else, cases, default.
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
            // Recurses once per level of nested actions, so a caller that does not come through
            // sample_payload_from_definition has to limit the nesting itself.
            if (auto found = find_parse_json_schema(*branch)) return found;
        }
    }
    return std::nullopt;
}

void insert_sample_path(json& target, const std::vector<std::string>& path) {
    json* at = &target;
    // Stops at a value that is not an object: once ['a'] has set "a" to a text, ['a']['b'] changes
    // nothing. In the other order, ['a'] finds the object already there and leaves it.
    for (std::size_t i = 0; i < path.size() && at->is_object(); ++i) {
        const std::string& name = path[i];
        if (i + 1 == path.size()) {
            if (!at->contains(name)) (*at)[name] = example_leaf_value(name);
            return;
        }
        // operator[] adds a missing member as null, which the next line turns into an object to
        // descend into. The path order, id on {} thus gives {"order": {"id": "TEST-001"}}.
        json& next = (*at)[name];
        if (next.is_null()) next = json::object();
        at = &next;
    }
}

std::string build_sample_payload(const std::string& local_dir, const std::string& workflow) {
    // With an error code, exists reports a failed look-up as false instead of throwing; if neither
    // folder is found, the workflow is looked for directly under local_dir.
    std::error_code ec;
    fs::path root = local_dir;
    if (fs::exists(root / "logic_apps", ec)) {
        root /= "logic_apps";
    } else if (fs::exists(root / "logic-apps", ec)) {
        root /= "logic-apps";
    }
    const auto text = records::read_text_file(root / workflow / "workflow.json");
    return text ? sample_payload_from_definition(*text) : "{}";
}

std::string sample_payload_from_definition(std::string_view text) {
    // Nesting within the reader's limit keeps the walks below within the stack.
    if (records::json_text_error(text)) return "{}";
    // With exceptions switched off, a failed parse returns a discarded value, which the next line
    // tests.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) return "{}";

    // Accepts both a document that wraps the workflow in "definition" and one that is the
    // definition itself.
    const json* inner = member(document, "definition");
    const json& definition = inner ? *inner : document;
    const json* triggers = member(definition, "triggers");
    // The JSON object keeps its keys sorted, so this is the first trigger by name, not the first
    // one written in the file.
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
            // Unwraps only when contentData is the sole member: {"contentData": {"id":
            // "TEST-001"}} becomes {"id": "TEST-001"}, while a sample with further members stays
            // whole.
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
    // Searches the raw text and not the parsed document, so an expression counts wherever it
    // stands in the definition.
    for (const auto& path : trigger_body_paths(text))
        insert_sample_path(sample, path);
    return pretty_or_empty(sample);
}

}  // namespace zolm::features
