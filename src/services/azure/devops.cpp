#include "services/azure/devops.hpp"

#include <array>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "services/azure/az_runner.hpp"

namespace zolm::azure {

namespace {

// What the tool says when the DevOps extension is not installed.
constexpr std::array<std::string_view, 3> kMissingExtensionNeedles{
    "az extension add", "is not a registered", "'pipelines' is misspelled"};

bool extension_missing(std::string_view text) {
    for (const auto needle : kMissingExtensionNeedles) {
        if (text.find(needle) != std::string_view::npos) return true;
    }
    return false;
}

GroupVariable variable_from_json(const std::string& name, const nlohmann::json& item) {
    GroupVariable variable;
    variable.name = name;
    if (!item.is_object()) return variable;
    const auto secret = item.find("isSecret");
    variable.is_secret = secret != item.end() && secret->is_boolean() && secret->get<bool>();
    // A secret's value is not looked at, whatever the listing holds.
    if (variable.is_secret) return variable;
    const auto value = item.find("value");
    if (value != item.end() && value->is_string()) variable.value = value->get<std::string>();
    return variable;
}

VariableGroup group_from_json(const nlohmann::json& item) {
    VariableGroup group;
    if (!item.is_object()) return group;
    const auto id = item.find("id");
    if (id != item.end() && id->is_number_unsigned()) group.id = id->get<std::uint64_t>();
    const auto name = item.find("name");
    if (name != item.end() && name->is_string()) group.name = name->get<std::string>();
    const auto variables = item.find("variables");
    if (variables != item.end() && variables->is_object()) {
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
    if (run.could_not_start()) {
        return Error{run.start_failure("az pipelines variable-group list")};
    }
    if (run.child.exit_code != 0) {
        auto text = run.stderr_text(Stderr::Trimmed);
        if (extension_missing(text)) text += kDevOpsExtensionHint;
        return Error{std::move(text)};
    }
    auto listing = parse_az_json(run.stdout_text());
    if (!listing) return Error{listing.error()};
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
    auto done = run_az_text(
        {"pipelines", "variable-group", "variable", "delete", "--group-id",
         std::to_string(group_id), "--name", std::string(variable_name), "--organization",
         std::string(organization), "--project", std::string(project), "--yes"},
        "az pipelines variable-group variable delete", Stderr::Trimmed);
    if (!done) return Error{done.error()};
    return std::monostate{};
}

}  // namespace zolm::azure
