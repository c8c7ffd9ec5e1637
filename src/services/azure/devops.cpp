/*
 * Lists and edits Azure DevOps variable groups by running az commands and translating their
 * results. A listing passes through three gates, namely that az started, that it exited with zero
 * and that it printed a JSON array, before each element becomes a group with its variables. Within
 * an element the reading is lenient: a field of an unexpected type leaves a default and does not
 * fail the whole listing. Deletion needs no parsing and reports only success or the error.
 */
#include "services/azure/devops.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "services/azure/az_extension.hpp"
#include "services/azure/az_runner.hpp"
#include "services/azure/json_fields.hpp"

namespace zolm::azure {

namespace {

GroupVariable variable_from_json(const std::string& name, const nlohmann::json& item) {
    GroupVariable variable;
    variable.name = name;
    variable.is_secret = json_true_at(item, {"isSecret"});
    // A secret's value is not looked at, whatever the listing holds.
    if (variable.is_secret) return variable;
    // Only a JSON string is taken; a null or missing value leaves the optional unset, which stays
    // distinct from an empty string.
    if (const auto* value = json_string_at(item, {"value"})) variable.value = *value;
    return variable;
}

VariableGroup group_from_json(const nlohmann::json& item) {
    VariableGroup group;
    // The parser stores a non-negative integer as unsigned, so 12 is accepted, while -1, 1.5 or
    // "12" leaves the id at 0.
    if (const auto* id = json_at(item, {"id"}); id && id->is_number_unsigned()) {
        group.id = id->get<std::uint64_t>();
    }
    group.name = json_text_at(item, {"name"});
    const auto* variables = json_at(item, {"variables"});
    // A group whose variables are missing or null is still listed, just with none.
    if (variables && variables->is_object()) {
        // JSON objects are kept sorted by key in byte order, which is the order the panel shows.
        for (const auto& [key, value] : variables->items()) {
            group.variables.push_back(variable_from_json(key, value));
        }
    }
    return group;
}

}  // namespace

Result<std::vector<VariableGroup>> list_variable_groups(std::string_view organization,
                                                        std::string_view project) {
    const AzRun run =
        run_az({"pipelines", "variable-group", "list", "--organization", std::string(organization),
                "--project", std::string(project), "-o", "json"});
    // Has to come before the exit code test, since a process that never started has no exit code
    // of its own to judge.
    if (run.could_not_start()) {
        return Error{run.start_failure("az pipelines variable-group list")};
    }
    if (run.child.exit_code != 0) {
        return Error{with_extension_hint(run.stderr_text(Stderr::Trimmed), kDevOpsExtension)};
    }
    auto listing = parse_az_json(run.stdout_text());
    if (!listing) return Error{listing.error()};
    // Valid JSON of another shape is refused here; an object, for example, gives "parse: expected
    // a JSON array, found object". An empty array passes and yields an empty list, not an error.
    if (!listing->is_array()) {
        return Error{fmt::format("parse: expected a JSON array, found {}", listing->type_name())};
    }
    std::vector<VariableGroup> groups;
    groups.reserve(listing->size());
    for (const auto& item : listing.value())
        groups.push_back(group_from_json(item));
    return groups;
}

Result<std::monostate> delete_variable_group_variable(std::string_view organization,
                                                      std::string_view project,
                                                      std::uint64_t group_id,
                                                      std::string_view variable_name) {
    // "--yes" answers az's confirmation prompt in advance, so the deletion takes effect at once;
    // any confirmation from the user has to happen before this call.
    auto done = run_az_text(
        {"pipelines", "variable-group", "variable", "delete", "--group-id",
         std::to_string(group_id), "--name", std::string(variable_name), "--organization",
         std::string(organization), "--project", std::string(project), "--yes"},
        "az pipelines variable-group variable delete", Stderr::Trimmed);
    if (!done) return Error{done.error()};
    return std::monostate{};
}

}  // namespace zolm::azure
