/*
 * Turns the assign form's raw text into a reviewed assignment: the az command line to show, and
 * the separate values it was built from. `review_assignment` takes one of two paths, Cosmos DB
 * data role or ARM role, and stops at the first empty value with an error text. Nothing here runs
 * a command or keeps state, so the result depends on the arguments alone.
 */
#include "features/rbac/rbac_state.hpp"

#include <fmt/format.h>

#include "base/text.hpp"

namespace zolm::features {

std::string default_role_scope(std::string_view subscription, std::string_view resource_group) {
    return fmt::format("/subscriptions/{}/resourceGroups/{}", subscription, resource_group);
}

// The match is exact: "data reader" or an empty choice also gives the id ending in 2.
std::string_view cosmos_role_definition_id(std::string_view data_role) {
    return data_role == kCosmosDataReader ? "00000000-0000-0000-0000-000000000001"
                                          : "00000000-0000-0000-0000-000000000002";
}

Result<PendingAssignment> review_assignment(const RoleForm& form, std::string_view app_name,
                                            std::string_view principal_id,
                                            std::string_view subscription,
                                            std::string_view resource_group) {
    PendingAssignment pending;
    pending.app_name = std::string(app_name);
    pending.principal_id = std::string(principal_id);
    pending.is_cosmos = form.cosmos_mode;
    if (principal_id.empty()) return Error{"This app has no identity to assign a role to."};
    if (form.cosmos_mode) {
        // Trimmed before the checks below, so a field holding only spaces counts as empty.
        pending.cosmos_account = std::string(trim(form.cosmos_account));
        pending.cosmos_scope = std::string(trim(form.cosmos_scope));
        pending.role_definition_id = std::string(cosmos_role_definition_id(form.data_role));
        if (pending.cosmos_account.empty()) return Error{"Enter the Cosmos DB account name."};
        if (pending.cosmos_scope.empty()) {
            return Error{"Enter the Cosmos DB resource path (\"/\" for the whole account)."};
        }
        // Checked on this path only: the ARM command names neither and relies on its scope
        // instead.
        if (subscription.empty()) return Error{"The profile names no subscription."};
        if (resource_group.empty()) return Error{"The profile names no resource group."};
        pending.command = fmt::format(
            "az cosmosdb sql role assignment create --account-name {} --subscription {} "
            "--resource-group {} --principal-id {} --role-definition-id {} --scope {}",
            pending.cosmos_account, subscription, resource_group, principal_id,
            pending.role_definition_id, pending.cosmos_scope);
        return pending;
    }
    pending.role = std::string(trim(form.role_name));
    pending.scope = std::string(trim(form.arm_scope));
    if (pending.role.empty()) return Error{"Enter a role name."};
    if (pending.scope.empty()) return Error{"Enter the scope the role applies to."};
    // Role names contain spaces, so the role is quoted: unquoted, Key Vault Secrets User would
    // reach a shell as four arguments.
    pending.command = fmt::format(
        "az role assignment create --assignee-object-id {} --assignee-principal-type "
        "ServicePrincipal --role \"{}\" --scope {}",
        principal_id, pending.role, pending.scope);
    return pending;
}

}  // namespace zolm::features
