#pragma once
// The RBAC panel's state as plain values: the assignments read per identity (or why they could
// not be read), the assign form, and the reviewed assignment that the confirmation runs.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "services/azure/role_assignments.hpp"

namespace zolm::features {

inline constexpr std::array<std::string_view, 11> kArmRoleSuggestions = {
    "Storage Blob Data Contributor",
    "Storage Queue Data Contributor",
    "Key Vault Secrets User",
    "Key Vault Crypto User",
    "SQL DB Contributor",
    "Azure Service Bus Data Owner",
    "Azure Service Bus Data Sender",
    "Azure Service Bus Data Receiver",
    "Cosmos DB Account Reader Role",
    "Contributor",
    "Reader",
};

inline constexpr std::string_view kCosmosDataReader = "Data Reader";
inline constexpr std::string_view kCosmosDataContributor = "Data Contributor";

// One Function App's identity as last read: its roles, or the error of the read. An app without
// an identity has neither (nothing was asked).
struct IdentityAssignments {
    std::string app;
    std::optional<std::string> error;
    std::vector<azure::RoleAssignment> roles;

    bool operator==(const IdentityAssignments&) const = default;
};

// What the assign form holds. It outlives the form: only the ARM scope is reset when a form opens.
struct RoleForm {
    bool cosmos_mode = false;
    std::string role_name;
    std::string arm_scope;
    std::string cosmos_account;
    std::string data_role{kCosmosDataContributor};
    std::string cosmos_scope = "/";

    bool operator==(const RoleForm&) const = default;
};

// The assignment the confirmation shows and runs: the command text and the very values behind it.
struct PendingAssignment {
    std::string app_name;
    std::string principal_id;
    std::string command;
    std::string role;
    std::string scope;
    std::string cosmos_account;
    std::string role_definition_id;
    std::string cosmos_scope;
    bool is_cosmos = false;

    bool operator==(const PendingAssignment&) const = default;
};

// "/subscriptions/{}/resourceGroups/{}": the scope a form opens with.
std::string default_role_scope(std::string_view subscription, std::string_view resource_group);

// The built-in Cosmos DB data role a form's choice selects (Contributor unless it says Reader).
std::string_view cosmos_role_definition_id(std::string_view data_role);

// The form's values, trimmed, as the assignment to confirm; an error text names the value that is
// empty (nothing empty ever reaches az).
Result<PendingAssignment> review_assignment(const RoleForm& form, std::string_view app_name,
                                            std::string_view principal_id,
                                            std::string_view subscription,
                                            std::string_view resource_group);

}  // namespace zolm::features
