/*
 * Runs the role operations and the two web app reads against a fake az, checking both what they
 * return and which commands they sent. The argument vectors at the top serve twice: as the key
 * under which the fake finds its answer, and as the record the test expects afterwards. A fake has
 * to exist before the operation it answers for, and its record then counts every call made while
 * it lives. Success, empty output and odd output are covered test by test; failing commands go
 * through a shared helper at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../../support/az_failures.hpp"
#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/function_app_reads.hpp"
#include "services/azure/role_assignments.hpp"

namespace zolm::azure {
namespace {

using testing::answer;
using testing::error_of;
using testing::FakeAz;
using testing::NoAzOnPath;
using testing::rules;
using Argv = std::vector<std::string>;
using nlohmann::json;

constexpr const char* kPrincipal = "5b8c2f0e-1a4d-4c3e-9f61-0d2b7a9e4c11";
constexpr const char* kStorageScope =
    "/subscriptions/0f3c9a52-7e1b-4d2a-b8c4-6a1e2f3d4b5c/resourceGroups/rg-int/providers/"
    "Microsoft.Storage/storageAccounts/stint";

const Argv kList = testing::role_list_argv("sub-1", kPrincipal);
// No --subscription here, unlike the Cosmos grant: the scope is a full resource id that already
// names the subscription. Giving the object id together with the principal type spares az a
// directory lookup of the assignee, which can fail for an identity created moments ago.
const Argv kAssign{"role",
                   "assignment",
                   "create",
                   "--assignee-object-id",
                   kPrincipal,
                   "--assignee-principal-type",
                   "ServicePrincipal",
                   "--role",
                   "Storage Blob Data Contributor",
                   "--scope",
                   kStorageScope};
// The account is named by subscription, group and name, so the scope is relative to it: "/" covers
// the whole account. The role goes in as a definition id, where kAssign passes a display name.
const Argv kAssignCosmos{"cosmosdb",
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
                         kPrincipal,
                         "--role-definition-id",
                         "00000000-0000-0000-0000-000000000002",
                         "--scope",
                         "/"};
// The tsv format prints the bare value without JSON quotes, so the operation has only whitespace
// to strip. Vectors are compared word for word: "-o" here and "--output" in kLocation are not
// interchangeable.
const Argv kPrincipalId{"webapp",           "identity", "show",   "--subscription", "sub-1",
                        "--resource-group", "rg-int",   "--name", "la-orders",      "--query",
                        "principalId",      "-o",       "tsv"};
const Argv kLocation{"webapp",           "show",     "--subscription", "sub-1",
                     "--resource-group", "rg-int",   "--name",         "la-orders",
                     "--query",          "location", "--output",       "tsv"};

TEST(RoleAssignments, ListsRolesOfAnIdentity) {
    const std::string subscription_scope = "/subscriptions/0f3c9a52-7e1b-4d2a-b8c4-6a1e2f3d4b5c";
    // A null role name becomes "Unknown", while the empty name of the next entry stays empty: the
    // fallback is for a name that is not there, not for a blank one.
    json unnamed = testing::role_assignment(kPrincipal, "", subscription_scope);
    unnamed["roleDefinitionName"] = nullptr;
    json scopeless = testing::role_assignment(kPrincipal, "", subscription_scope);
    scopeless.erase("scope");
    FakeAz az(rules(
        {{{"argv", kList},
          {"stdout_json",
           json::array({testing::role_assignment(kPrincipal, "Storage Blob Data Contributor",
                                                 kStorageScope),
                        unnamed, scopeless,
                        testing::role_assignment(kPrincipal, "Azure Service Bus Data Receiver",
                                                 subscription_scope),
                        "not an object"})}}}));
    auto roles = list_role_assignments("sub-1", kPrincipal);
    ASSERT_TRUE(roles.ok()) << roles.error();
    // One row per element, in az's order. Nothing is dropped: the entry without a scope gets an
    // empty one, and even the plain string yields {"Unknown", ""}.
    const std::vector<RoleAssignment> expected{
        {"Storage Blob Data Contributor", kStorageScope},
        {"Unknown", "/subscriptions/0f3c9a52-7e1b-4d2a-b8c4-6a1e2f3d4b5c"},
        {"", ""},
        {"Azure Service Bus Data Receiver", "/subscriptions/0f3c9a52-7e1b-4d2a-b8c4-6a1e2f3d4b5c"},
        {"Unknown", ""},
    };
    EXPECT_EQ(roles.value(), expected);
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kList});
}

TEST(RoleAssignments, EmptyListingsAndNoIdentity) {
    FakeAz az(rules({answer(kList, "[]\n")}));
    auto none = list_role_assignments("sub-1", kPrincipal);
    ASSERT_TRUE(none.ok()) << none.error();
    EXPECT_TRUE(none->empty());

    // Without an assignee az would list every assignment of the subscription.
    auto no_identity = list_role_assignments("sub-1", "");
    ASSERT_TRUE(no_identity.ok());
    EXPECT_TRUE(no_identity->empty());
    // Two calls but one recorded vector: the empty principal was answered with an empty list
    // before az was started.
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kList});
}

TEST(RoleAssignments, GrantsIgnoreTheirOutput) {
    const struct {
        const char* output;
    } cases[] = {
        {""},
        {"{\n  \"id\": "
         "\"/subscriptions/x/providers/Microsoft.Authorization/roleAssignments/y\"\n}\n"},
        {"not json"},
    };
    // A grant succeeds whatever az prints, so empty output, JSON and plain text must all pass.
    // Each round has its own fake, so the record holds just that round's two vectors.
    for (const auto& c : cases) {
        FakeAz az(rules({answer(kAssign, c.output), answer(kAssignCosmos, c.output)}));
        EXPECT_TRUE(assign_role(kPrincipal, "Storage Blob Data Contributor", kStorageScope).ok());
        EXPECT_TRUE(assign_cosmos_sql_role("sub-1", "rg-int", "cosmos-int", kPrincipal,
                                           "00000000-0000-0000-0000-000000000002", "/")
                        .ok());
        EXPECT_EQ(az.argvs(), (std::vector<Argv>{kAssign, kAssignCosmos})) << c.output;
    }
}

// Blank output means different things to the two reads: an empty principal id is a success, as a
// site may have no identity, but an empty location is an error. The last row wraps "id" in UTF-8
// no-break spaces, which are trimmed too, while the space inside "West Europe" stays.
TEST(RoleAssignments, PrincipalIdAndLocation) {
    const struct {
        const char* principal_output;
        const char* location_output;
        Result<std::string> principal;
        Result<std::string> location;
    } cases[] = {
        {"5b8c2f0e-1a4d-4c3e-9f61-0d2b7a9e4c11\n", "westeurope\n",
         std::string("5b8c2f0e-1a4d-4c3e-9f61-0d2b7a9e4c11"), std::string("westeurope")},
        {"", "", std::string(), Error{"empty location returned by az"}},
        {"  \r\n", " \t\n", std::string(), Error{"empty location returned by az"}},
        {"\xC2\xA0id\xC2\xA0\n", "West Europe", std::string("id"), std::string("West Europe")},
    };
    for (const auto& c : cases) {
        FakeAz az(rules(
            {answer(kPrincipalId, c.principal_output), answer(kLocation, c.location_output)}));
        auto principal = get_webapp_principal_id("sub-1", "rg-int", "la-orders");
        auto location = get_webapp_location("sub-1", "rg-int", "la-orders");
        // Error texts are compared first, with success counting as no error; the values are read
        // only where the call succeeded.
        EXPECT_EQ(error_of(principal), error_of(c.principal)) << c.principal_output;
        EXPECT_EQ(error_of(location), error_of(c.location)) << c.location_output;
        if (principal.ok()) {
            EXPECT_EQ(principal.value(), c.principal.value());
        }
        if (location.ok()) {
            EXPECT_EQ(location.value(), c.location.value());
        }
        EXPECT_EQ(az.argvs(), (std::vector<Argv>{kPrincipalId, kLocation}));
    }
}

// The identity and the site as az prints them, read through the program's own queries.
TEST(RoleAssignments, PrincipalIdAndLocationOfWholeResources) {
    const json site =
        testing::function_app_site("la-orders", "Running", kPrincipal, "sub-1", "rg-int");
    // Here the fake is given JSON objects instead of finished text, so each vector's --query has
    // to pick out its field: principalId from the identity object, location from the whole site.
    FakeAz az(rules({{{"argv", kPrincipalId}, {"stdout_json", site["identity"]}},
                     {{"argv", kLocation}, {"stdout_json", site}}}));
    EXPECT_EQ(get_webapp_principal_id("sub-1", "rg-int", "la-orders").value(), kPrincipal);
    EXPECT_EQ(get_webapp_location("sub-1", "rg-int", "la-orders").value(), "West Europe");

    // A site without an identity: az prints nothing for it.
    az.set_scenario(rules({{{"argv", kPrincipalId}, {"stdout_json", nullptr}}}));
    // A JSON null must come back as an empty string, not as the word "null".
    EXPECT_EQ(get_webapp_principal_id("sub-1", "rg-int", "la-orders").value(), "");
}

TEST(RoleAssignments, FailureCases) {
    // Each call is wrapped in a lambda so that the helper decides when it runs, and error_of
    // brings the differing result types down to one signature. Only the list entry sets the last
    // flag; it is also the one operation here that parses JSON.
    testing::expect_az_failure_cases({
        {"assign", [] { return error_of(assign_role(kPrincipal, "Reader", kStorageScope)); },
         "az role assignment create", Stderr::Trimmed, false},
        {"assign cosmos",
         [] {
             return error_of(assign_cosmos_sql_role("sub-1", "rg-int", "cosmos-int", kPrincipal,
                                                    "00000000-0000-0000-0000-000000000002", "/"));
         },
         "az cosmosdb sql role assignment create", Stderr::Trimmed, false},
        {"list", [] { return error_of(list_role_assignments("sub-1", kPrincipal)); },
         "az role assignment list", Stderr::Trimmed, true},
        {"principal",
         [] { return error_of(get_webapp_principal_id("sub-1", "rg-int", "la-orders")); },
         "az webapp identity show", Stderr::Trimmed, false},
        {"location", [] { return error_of(get_webapp_location("sub-1", "rg-int", "la-orders")); },
         "az webapp show failed", Stderr::Trimmed, false},
    });
    // Valid JSON of the wrong shape: the object must give a parse error, since an empty list would
    // read as an identity without roles.
    FakeAz az(rules({answer(kList, "{\"value\": []}\n")}));
    EXPECT_EQ(error_of(list_role_assignments("sub-1", kPrincipal)),
              "parse: expected a JSON array, found object");
}

}  // namespace
}  // namespace zolm::azure
