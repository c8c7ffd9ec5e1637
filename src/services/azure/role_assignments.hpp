#pragma once
// Role assignments of managed identities (listing and granting, Resource Manager roles and
// Cosmos DB data-plane roles) and two properties of a web app: its identity and its region.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace zolm::azure {

struct RoleAssignment {
    std::string role_name;  // "Unknown" when the listing gives none
    std::string scope;

    bool operator==(const RoleAssignment&) const = default;
};

// Grants a managed identity (a service principal, by its object id) a role at a scope. The id and
// its type are passed as they are, so az never looks the principal up in the directory, which
// needs directory read rights and fails for an identity created moments ago.
Result<std::monostate> assign_role(std::string_view principal_id, std::string_view role,
                                   std::string_view scope);

Result<std::monostate> assign_cosmos_sql_role(
    std::string_view subscription, std::string_view resource_group, std::string_view account_name,
    std::string_view principal_id, std::string_view role_definition_id, std::string_view scope);

// Every assignment of the identity at any scope of the subscription, in the tool's order. An empty
// id has none (and az is not asked: without an assignee it would list everyone's).
Result<std::vector<RoleAssignment>> list_role_assignments(std::string_view subscription,
                                                          std::string_view assignee);

// The principal id of the app's system-assigned identity; empty when it has none.
Result<std::string> get_webapp_principal_id(std::string_view subscription,
                                            std::string_view resource_group,
                                            std::string_view app_name);

// The app's Azure region; never empty.
Result<std::string> get_webapp_location(std::string_view subscription,
                                        std::string_view resource_group, std::string_view app_name);

}  // namespace zolm::azure
