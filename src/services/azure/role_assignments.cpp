/*
 * Builds az command lines as argument lists, runs them through the shared runner and turns what
 * comes back into a bare success, a list of role assignments or a single string. The two granting
 * functions share one helper that drops the tool's output, the listing parses JSON, and the two
 * web app lookups read one plain value. A failed run is handed back as an Error. Nothing is kept
 * between calls, so no function depends on an earlier one.
 */
#include "services/azure/role_assignments.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "services/azure/az_runner.hpp"
#include "services/azure/json_fields.hpp"

namespace zolm::azure {

namespace {

using nlohmann::json;

// For commands run only for their effect: whatever az prints on success is dropped, so a caller
// learns that the grant was made but not the id of the new assignment.
Result<std::monostate> run_grant(std::vector<std::string> arguments, std::string_view prefix) {
    auto done = run_az_text(std::move(arguments), prefix, Stderr::Trimmed);
    if (!done) return Error{done.error()};
    return std::monostate{};
}

}  // namespace

Result<std::monostate> assign_role(std::string_view principal_id, std::string_view role,
                                   std::string_view scope) {
    return run_grant({"role", "assignment", "create", "--assignee-object-id",
                      std::string(principal_id), "--assignee-principal-type", "ServicePrincipal",
                      "--role", std::string(role), "--scope", std::string(scope)},
                     "az role assignment create");
}

// Cosmos DB data-plane roles have an az command of their own, which finds the account by
// subscription, resource group and name and takes a role definition id where assign_role passes
// its role to --role.
Result<std::monostate> assign_cosmos_sql_role(
    std::string_view subscription, std::string_view resource_group, std::string_view account_name,
    std::string_view principal_id, std::string_view role_definition_id, std::string_view scope) {
    return run_grant(
        {"cosmosdb", "sql", "role", "assignment", "create", "--subscription",
         std::string(subscription), "--resource-group", std::string(resource_group),
         "--account-name", std::string(account_name), "--principal-id", std::string(principal_id),
         "--role-definition-id", std::string(role_definition_id), "--scope", std::string(scope)},
        "az cosmosdb sql role assignment create");
}

Result<std::vector<RoleAssignment>> list_role_assignments(std::string_view subscription,
                                                          std::string_view assignee) {
    if (assignee.empty()) return std::vector<RoleAssignment>{};
    // The query renames roleDefinitionName to roleName, and the loop below reads the keys by these
    // new names. Changing a key on one side only would make every role read as "Unknown" or leave
    // the scopes blank.
    auto document =
        run_az_json({"role", "assignment", "list", "--subscription", std::string(subscription),
                     "--assignee", std::string(assignee), "--all", "--query",
                     "[].{roleName:roleDefinitionName,scope:scope}", "-o", "json"},
                    "az role assignment list", Stderr::Trimmed);
    if (!document) return Error{document.error()};
    // JSON of another shape is an error, not an empty list, so it cannot pass for an identity
    // without roles. An object, for example, gives "parse: expected a JSON array, found object".
    if (!document->is_array()) {
        return Error{fmt::format("parse: expected a JSON array, found {}", document->type_name())};
    }
    std::vector<RoleAssignment> roles;
    roles.reserve(document->size());
    for (const auto& element : document.value()) {
        roles.push_back(
            {json_text_at(element, {"roleName"}, "Unknown"), json_text_at(element, {"scope"})});
    }
    return roles;
}

// An empty id is a success here, unlike the empty region in get_webapp_location.
// list_role_assignments accepts it and answers with no roles, but assign_role passes its id on as
// given, so test for empty before granting.
Result<std::string> get_webapp_principal_id(std::string_view subscription,
                                            std::string_view resource_group,
                                            std::string_view app_name) {
    return run_az_tsv({"webapp", "identity", "show", "--subscription", std::string(subscription),
                       "--resource-group", std::string(resource_group), "--name",
                       std::string(app_name), "--query", "principalId", "-o", "tsv"},
                      "az webapp identity show", Stderr::Trimmed);
}

Result<std::string> get_webapp_location(std::string_view subscription,
                                        std::string_view resource_group,
                                        std::string_view app_name) {
    auto location = run_az_tsv({"webapp", "show", "--subscription", std::string(subscription),
                                "--resource-group", std::string(resource_group), "--name",
                                std::string(app_name), "--query", "location", "--output", "tsv"},
                               "az webapp show failed", Stderr::Trimmed);
    // A run can succeed and still print nothing, and this turns that case into an error. After a
    // failed run the first test is false, and the runner's own error is returned unchanged.
    if (location && location.value().empty()) return Error{"empty location returned by az"};
    return location;
}

}  // namespace zolm::azure
