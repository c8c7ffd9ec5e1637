#pragma once
// An example request body for one workflow, built from its definition in the profile's workspace,
// so that the trigger panel starts with a body shaped like the messages the workflow reads.
// Tried in order: the schema of the first Parse JSON action that reads the trigger's body (for a
// Service Bus trigger without its "contentData" wrapper), the schema of the first trigger, and the
// properties that "triggerBody()['a']['b']" expressions read. Pure and synchronous: it reads a
// workspace file, so the trigger panel runs it in a blocking job. A definition nested deeper
// than the JSON reader allows gives no sample.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zolm::features {

// The sample as JSON with two-space indentation and keys in byte order; "{}" when none is found.
std::string build_sample_payload(const std::string& local_dir, const std::string& workflow);

// The same for the text of a workflow definition.
std::string sample_payload_from_definition(std::string_view text);

// An example value of one schema node standing under `name` (empty for the root).
nlohmann::json sample_from_schema(const std::string& name, const nlohmann::json& schema);

// An example of one declared property: texts chosen by the property's name.
nlohmann::json sample_for_property(const std::string& name, const nlohmann::json& schema);

// The example object of an object-typed property that declares no properties.
nlohmann::json example_value_for_key(const std::string& name);

// The example text of the last name of a trigger-body path.
std::string example_leaf_value(const std::string& name);

// The schema of the first Parse JSON action (depth first, key order) whose content reads the
// trigger's output.
std::optional<nlohmann::json> find_parse_json_schema(const nlohmann::json& actions);

// Merges one path into the sample; a leaf set by a shorter path stays as it is.
void insert_sample_path(nlohmann::json& target, const std::vector<std::string>& path);

}  // namespace zolm::features
