// The RBAC panel against the fake az: identities and their roles (a failed read shown as such),
// and the grant dialog from review to the az call.

#include "features/rbac/rbac_panel.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/function_app_reads.hpp"
#include "records/activity_log.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using testing::answer;
using testing::failure;
using testing::FakeAz;
using testing::rules;
using ui::testing::DomNode;
using ui::testing::TestHost;
using Argv = std::vector<std::string>;

const Argv kApps = testing::function_app_list_argv("sub-1", "rg-int");

Argv role_list(const std::string& principal) {
    return testing::role_list_argv("sub-1", principal);
}

const Argv kArmCreate{"role",
                      "assignment",
                      "create",
                      "--assignee-object-id",
                      "pid-orders",
                      "--assignee-principal-type",
                      "ServicePrincipal",
                      "--role",
                      "Key Vault Secrets User",
                      "--scope",
                      "/subscriptions/sub-1/resourceGroups/rg-int"};
const Argv kCosmosCreate{"cosmosdb",
                         "sql",
                         "role",
                         "assignment",
                         "create",
                         "--subscription",
                         "sub-1",
                         "--resource-group",
                         "rg-int",
                         "--account-name",
                         "cosmos-int",
                         "--principal-id",
                         "pid-orders",
                         "--role-definition-id",
                         "00000000-0000-0000-0000-000000000001",
                         "--scope",
                         "/"};

json apps_answer() {
    return {
        {"argv", kApps},
        {"stdout_json",
         json::array({
             testing::function_app_site("fa-orders", "Running", "pid-orders", "sub-1", "rg-int"),
             testing::function_app_site("fa-billing", "Running", "pid-billing", "sub-1", "rg-int"),
             testing::function_app_site("fa-plain", "Stopped", std::nullopt, "sub-1", "rg-int"),
         })}};
}

json orders_roles() {
    return {{"argv", role_list("pid-orders")},
            {"stdout_json",
             json::array({testing::role_assignment(
                 "pid-orders", "Reader", "/subscriptions/sub-1/resourceGroups/rg-int")})}};
}

class RbacPanelTest : public ::testing::Test {
  protected:
    void SetUp() override { records::clear_activity(); }
    void TearDown() override {
        host_.reset();
        records::clear_activity();
    }

    TestHost& mount() {
        records::AzConfig config;
        config.subscription = "sub-1";
        config.resource_group = "rg-int";
        host_ = std::make_unique<TestHost>(
            [config] { return ui::component(RbacPanel, RbacPanelProps{config}, "RbacPanel"); });
        host_->settle();
        return *host_;
    }
    TestHost& host() { return *host_; }

    DomNode* card(const std::string& app) {
        for (DomNode* c : host().dom().by_class("app-card"))
            if (c->children.at(0)->children.at(0)->text_content() == app) return c;
        return nullptr;
    }
    std::string card_body(const std::string& app) {
        DomNode* c = card(app);
        return c ? c->children.at(1)->text_content() : "<no card>";
    }
    DomNode* button_in(DomNode* scope, const std::string& label) {
        for (DomNode* node : host().dom().find_all([&](const DomNode& n) {
                 return n.tag == "button" && n.text_content() == label;
             })) {
            for (DomNode* up = node; up; up = up->parent)
                if (up == scope) return node;
        }
        return nullptr;
    }
    DomNode* input_after(const std::string& label) {
        DomNode* found = host().dom().by_text("label", label);
        return found ? found->parent->children.at(1) : nullptr;
    }
    bool dialog_open() { return !host().dom().by_class("modal-backdrop").empty(); }
    std::vector<std::string> logged() {
        std::vector<std::string> out;
        for (const auto& e : records::activity_snapshot())
            out.push_back(e.action + " | " + e.target + " | " + e.detail);
        return out;
    }

  private:
    std::unique_ptr<TestHost> host_;
};

TEST_F(RbacPanelTest, AFailedRoleReadIsShownAndAnAppWithoutIdentityRunsNothing) {
    FakeAz az(
        rules({apps_answer(), orders_roles(),
               failure(role_list("pid-billing"),
                       "ERROR: (AuthorizationFailed) The client does not have authorization "
                       "to perform action 'Microsoft.Authorization/roleAssignments/read'\n")}));
    mount();
    EXPECT_EQ(card_body("fa-orders"), "RoleScopeReader/subscriptions/sub-1/resourceGroups/rg-int");
    EXPECT_EQ(card_body("fa-billing"),
              "Could not read this identity's role assignments: ERROR: (AuthorizationFailed) The "
              "client does not have authorization to perform action "
              "'Microsoft.Authorization/roleAssignments/read'");
    EXPECT_EQ(card(std::string("fa-billing"))->children.at(1)->attr("class"), "az-error");
    EXPECT_EQ(card_body("fa-plain"), "No identity to assign roles to.");
    EXPECT_EQ(button_in(card("fa-plain"), "Assign role"), nullptr);
    EXPECT_NE(host().dom().by_text("span", "No system-assigned identity"), nullptr);
    // One listing, then one read per identity; none for the app without one.
    EXPECT_EQ(az.argvs(),
              (std::vector<Argv>{kApps, role_list("pid-orders"), role_list("pid-billing")}));
    EXPECT_TRUE(logged().empty());
}

TEST_F(RbacPanelTest, AFailedAppListShowsItsErrorAndRefreshBringsTheCardsBack) {
    FakeAz az(rules({{{"argv", kApps},
                      {"fail_first", 1},
                      {"fail_stderr", "ERROR: boom\n"},
                      {"stdout_json", json::array()}}}));
    mount();
    auto errors = host().dom().by_class("az-error");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->text_content(), "ERROR: boom");

    // The list read again answers once the panel was seen loading.
    az.set_scenario(rules({{{"argv", kApps},
                            {"wait_for_state", {{"loading", "seen"}}},
                            {"stdout_json", json::array()}}}));
    host().click(host().dom().by_class("icon-refresh-btn").at(0));
    EXPECT_NE(host().dom().by_text("div", "Loading role assignments…"), nullptr);
    EXPECT_TRUE(host().dom().by_class("icon-refresh-btn").at(0)->attr("disabled").has_value());
    EXPECT_EQ(host().dom().by_class("icon-spin").size(), 1u);
    az.set_state({{"loading", "seen"}});
    host().settle();
    EXPECT_NE(host().dom().by_text("div", "No function apps found in this resource group."),
              nullptr);
}

TEST_F(RbacPanelTest, GrantDialogCancelFailureAndSuccess) {
    FakeAz az(rules({apps_answer(),
                     orders_roles(),
                     answer(role_list("pid-billing"), "[]"),
                     // It answers once the dialog was seen assigning.
                     {{"argv", kArmCreate},
                      {"wait_for_state", {{"assigning", "seen"}}},
                      {"fail_first", 1},
                      {"fail_stderr", "ERROR: Role 'Key Vault Secrets User' not found\n"},
                      {"stdout", "{}"}}}));
    mount();
    EXPECT_EQ(card_body("fa-billing"), "No RBAC role assignments found.");

    host().click(button_in(card("fa-orders"), "Assign role"));
    EXPECT_EQ(input_after("Scope")->value, "/subscriptions/sub-1/resourceGroups/rg-int");

    // An empty role name is refused in the form: no dialog, no az.
    host().click(host().dom().by_text("button", "Review & assign…"));
    EXPECT_FALSE(dialog_open());
    EXPECT_NE(host().dom().by_text("div", "Enter a role name."), nullptr);

    host().input(input_after("Role name"), " Key Vault Secrets User ");
    host().click(host().dom().by_text("button", "Review & assign…"));
    ASSERT_TRUE(dialog_open());
    EXPECT_EQ(host().dom().by_class("modal-title").at(0)->text_content(),
              "Assign role to fa-orders?");
    EXPECT_EQ(host().dom().by_class("modal-body").at(0)->text_content(),
              "This runs:az role assignment create --assignee-object-id pid-orders "
              "--assignee-principal-type ServicePrincipal --role \"Key Vault "
              "Secrets User\" --scope /subscriptions/sub-1/resourceGroups/rg-int");

    // Cancel runs nothing.
    const auto before = az.argvs().size();
    host().click(button_in(host().dom().by_class("modal-card").at(0), "Cancel"));
    host().settle();
    EXPECT_FALSE(dialog_open());
    EXPECT_EQ(az.argvs().size(), before);

    // A failure keeps the dialog open with the error, and is logged.
    host().click(host().dom().by_text("button", "Review & assign…"));
    host().click(host().dom().by_text("button", "Assign"));
    EXPECT_NE(host().dom().by_text("button", "Assigning…"), nullptr);
    host().click(host().dom().by_class("modal-backdrop").at(0));  // ignored while it runs
    az.set_state({{"assigning", "seen"}});
    host().settle();
    ASSERT_TRUE(dialog_open());
    ASSERT_EQ(host().dom().by_class("az-error").size(), 1u);
    EXPECT_EQ(host().dom().by_class("az-error").at(0)->text_content(),
              "ERROR: Role 'Key Vault Secrets User' not found");
    EXPECT_EQ(logged(), std::vector<std::string>{
                            "Role assignment failed | RBAC | ERROR: Role 'Key Vault Secrets User' "
                            "not found"});

    // Success logs, closes dialog and form, and reads everything again.
    host().click(host().dom().by_text("button", "Assign"));
    host().settle();
    EXPECT_FALSE(dialog_open());
    EXPECT_EQ(host().dom().by_text("button", "Review & assign…"), nullptr);
    EXPECT_EQ(logged().back(), "Role assigned | RBAC | ");
    EXPECT_EQ(az.argvs_starting({"role", "assignment", "create"}),
              (std::vector<Argv>{kArmCreate, kArmCreate}));
    EXPECT_EQ(az.argvs_starting({"functionapp", "list"}).size(), 2u);
}

TEST_F(RbacPanelTest, CosmosGrantRunsTheValuesTheSelectsShow) {
    FakeAz az(rules({apps_answer(), orders_roles(), answer(role_list("pid-billing"), "[]"),
                     answer(kCosmosCreate, "{}")}));
    mount();
    host().click(button_in(card("fa-orders"), "Assign role"));
    host().change(input_after("Role type"), "cosmos");
    EXPECT_EQ(input_after("Role type")->value, "cosmos");
    EXPECT_EQ(input_after("Data role")->value, "Data Contributor");
    host().input(input_after("Cosmos account name"), "cosmos-int");
    host().change(input_after("Data role"), "Data Reader");

    // Closing and opening the form again keeps what the form will run on show.
    host().click(button_in(card("fa-orders"), "Cancel"));
    host().click(button_in(card("fa-orders"), "Assign role"));
    EXPECT_EQ(input_after("Role type")->value, "cosmos");
    EXPECT_EQ(input_after("Data role")->value, "Data Reader");
    EXPECT_EQ(input_after("Scope (Cosmos resource path)")->value, "/");

    host().click(host().dom().by_text("button", "Review & assign…"));
    host().click(host().dom().by_text("button", "Assign"));
    host().settle();
    EXPECT_EQ(az.argvs_starting({"cosmosdb"}), std::vector<Argv>{kCosmosCreate});
}

}  // namespace
}  // namespace zolm::features
