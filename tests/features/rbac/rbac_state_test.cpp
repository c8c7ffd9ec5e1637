// The assign form's review: the command shown and the values that will run are the same, and an
// empty value is refused before anything runs.

#include "features/rbac/rbac_state.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zolm::features {
namespace {

RoleForm arm(std::string role, std::string scope) {
    RoleForm form;
    form.role_name = std::move(role);
    form.arm_scope = std::move(scope);
    return form;
}

RoleForm cosmos(std::string account, std::string data_role, std::string scope) {
    RoleForm form;
    form.cosmos_mode = true;
    form.cosmos_account = std::move(account);
    form.data_role = std::move(data_role);
    form.cosmos_scope = std::move(scope);
    return form;
}

TEST(RoleReview, CommandsAndTheValuesBehindThem) {
    const auto scope = default_role_scope("sub-1", "rg-int");
    EXPECT_EQ(scope, "/subscriptions/sub-1/resourceGroups/rg-int");

    auto reviewed = review_assignment(arm("  Key Vault Secrets User\t", scope + " "), "fa-orders",
                                      "pid-1", "sub-1", "rg-int");
    ASSERT_TRUE(reviewed.ok()) << reviewed.error();
    EXPECT_EQ(
        reviewed.value(),
        (PendingAssignment{"fa-orders", "pid-1",
                           "az role assignment create --assignee-object-id pid-1 "
                           "--assignee-principal-type ServicePrincipal --role \"Key Vault "
                           "Secrets User\" --scope /subscriptions/sub-1/resourceGroups/rg-int",
                           "Key Vault Secrets User", scope, "", "", "", false}));

    const struct {
        const char* data_role;
        const char* definition;
    } roles[] = {
        {"Data Reader", "00000000-0000-0000-0000-000000000001"},
        {"Data Contributor", "00000000-0000-0000-0000-000000000002"},
        {"anything else", "00000000-0000-0000-0000-000000000002"},
    };
    for (const auto& r : roles) {
        SCOPED_TRACE(r.data_role);
        reviewed = review_assignment(cosmos(" cosmos-int ", r.data_role, "/"), "fa-orders", "pid-1",
                                     "sub-1", "rg-int");
        ASSERT_TRUE(reviewed.ok()) << reviewed.error();
        EXPECT_EQ(reviewed->command,
                  std::string("az cosmosdb sql role assignment create --account-name cosmos-int "
                              "--subscription sub-1 --resource-group rg-int --principal-id pid-1 "
                              "--role-definition-id ") +
                      r.definition + " --scope /");
        EXPECT_EQ(reviewed->cosmos_account, "cosmos-int");
        EXPECT_EQ(reviewed->role_definition_id, r.definition);
        EXPECT_EQ(reviewed->cosmos_scope, "/");
        EXPECT_TRUE(reviewed->is_cosmos);
        EXPECT_TRUE(reviewed->role.empty());
    }
}

TEST(RoleReview, EmptyValuesAreRefused) {
    const auto scope = default_role_scope("sub-1", "rg-int");
    const struct {
        RoleForm form;
        const char* principal;
        const char* subscription;
        const char* resource_group;
        const char* error;
    } cases[] = {
        {arm("", scope), "pid-1", "sub-1", "rg-int", "Enter a role name."},
        {arm(" \u00A0", scope), "pid-1", "sub-1", "rg-int", "Enter a role name."},
        {arm("Reader", "  "), "pid-1", "sub-1", "rg-int", "Enter the scope the role applies to."},
        {cosmos("", "Data Reader", "/"), "pid-1", "sub-1", "rg-int",
         "Enter the Cosmos DB account name."},
        {cosmos("acc", "Data Reader", " "), "pid-1", "sub-1", "rg-int",
         "Enter the Cosmos DB resource path (\"/\" for the whole account)."},
        {cosmos("acc", "Data Reader", "/"), "pid-1", "", "rg-int",
         "The profile names no subscription."},
        {cosmos("acc", "Data Reader", "/"), "pid-1", "sub-1", "",
         "The profile names no resource group."},
        {arm("Reader", scope), "", "sub-1", "rg-int",
         "This app has no identity to assign a role to."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const auto reviewed =
            review_assignment(c.form, "fa-orders", c.principal, c.subscription, c.resource_group);
        ASSERT_FALSE(reviewed.ok());
        EXPECT_EQ(reviewed.error(), c.error);
    }
}

}  // namespace
}  // namespace zolm::features
