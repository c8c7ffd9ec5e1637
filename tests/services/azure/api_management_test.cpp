/*
 * Checks the lookups that find an API Management service's resource group, list its subscriptions
 * and fetch a subscription's key through az. The lookup tests give FakeAz a set of rules, call the
 * functions, and compare the value or error text, and where it matters the recorded arguments.
 * Names are checked before a command is built, so the naming rules are tested first by themselves
 * and later through the lookups, where a refusal must leave the call list empty. The constants at
 * the top hold the exact commands, so a changed query or API version has to be changed there too.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "../../support/fake_az.hpp"
#include "services/azure/api_management.hpp"

namespace zolm::azure {
namespace {

using nlohmann::json;
using testing::answer;
using testing::error_of;
using testing::failure;
using testing::FakeAz;
using testing::NoAzOnPath;
using testing::rules;
using Argv = std::vector<std::string>;

constexpr const char* kSub = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
// Has to stand above kList, whose initialiser reads it, since these globals are initialised in
// order. It spells out the id of kSub, so the two change together.
const std::string kService =
    "https://management.azure.com/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/"
    "resourceGroups/rg-apim/providers/Microsoft.ApiManagement/service/orders-apim";
// The service name sits between quotes inside the query, so a name with an apostrophe would end
// the quoted text early. The tsv output gives the bare group name and no JSON.
const Argv kFind = {"resource",        "list",
                    "--subscription",  kSub,
                    "--resource-type", "Microsoft.ApiManagement/service",
                    "--query",         "[?name=='orders-apim'] | [0].resourceGroup",
                    "--output",        "tsv"};
const Argv kList = {
    "rest",     "--method", "GET", "--url", kService + "/subscriptions?api-version=2022-08-01",
    "--output", "json"};
Argv secrets_of(const std::string& encoded_name) {
    return {"rest",
            "--method",
            "POST",
            "--url",
            kService + "/subscriptions/" + encoded_name + "/listSecrets?api-version=2022-08-01",
            "--output",
            "json"};
}

// A service name must start with a letter, not end with a hyphen, and here "ü" is refused; a group
// may start with a hyphen or digit and hold "ü", but not end with a dot. 50 and 51 letters stand
// on either side of the service limit; 91 is one past the limit for groups.
TEST(ApimNames, AzureNamingRules) {
    const struct {
        std::string name;
        bool service;
        bool group;
    } cases[] = {
        {"orders-apim", true, true},
        {"o", true, true},
        {"1orders", false, true},
        {"orders-", false, true},
        {"orders_apim", false, true},
        {"rg.(prod)", false, true},
        {"rg.", false, false},
        {"", false, false},
        {"a'b", false, false},
        {"a/b", false, false},
        {"a b", false, false},
        {"-x", false, true},
        {"grüne-rg", false, true},
        {std::string(50, 'a'), true, true},
        {std::string(51, 'a'), false, true},
        {std::string(91, 'a'), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_apim_service_name(c.name), c.service) << c.name;
        EXPECT_EQ(is_resource_group_name(c.name), c.group) << c.name;
    }
    EXPECT_TRUE(is_subscription_id(kSub));
    // One digit short in the last group; the next one has the right length but ends in "g", which
    // is not hexadecimal.
    EXPECT_FALSE(is_subscription_id("3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6"));
    EXPECT_FALSE(is_subscription_id("3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6g"));
    EXPECT_FALSE(is_subscription_id("my subscription"));
}

// The label falls back step by step: the display name, the last part of the scope, the name, then
// nothing. sub-2 has an empty display name and a scope ending in products/starter, so it is listed
// as "starter"; sub-4 has only its name.
TEST(ApimLookups, ExactArgumentsAndAnswers) {
    FakeAz az(rules({
        answer(kFind, "rg-apim\n"),
        answer(kList, R"({"value":[
            {"name":"sub-1","properties":{"displayName":"Starter key","scope":"/x"}},
            {"name":"sub-2","properties":{"displayName":"","scope":"/s/orders-apim/products/starter"}},
            {"name":"sub-3","properties":{"scope":"/subscriptions/x/service/orders-apim"}},
            {"name":"sub-4"},
            {"properties":{"displayName":""}}],
            "nextLink":"https://management.azure.com/next"})"),
        answer(secrets_of("a%2Fb%20c"), R"({"primaryKey":"pk-0001","secondaryKey":"sk"})"),
    }));
    EXPECT_EQ(find_apim_resource_group(kSub, "orders-apim").value(), "rg-apim");
    auto listed = list_apim_subscriptions(kSub, "rg-apim", "orders-apim");
    ASSERT_TRUE(listed.ok()) << listed.error();
    EXPECT_EQ(listed.value(), (std::vector<ApimSubscription>{{"sub-1", "Starter key"},
                                                             {"sub-2", "starter"},
                                                             {"sub-3", "orders-apim"},
                                                             {"sub-4", "sub-4"},
                                                             {"", ""}}));
    // The subscription's name from the listing is one encoded path segment.
    EXPECT_EQ(fetch_apim_subscription_key(kSub, "rg-apim", "orders-apim", "a/b c").value(),
              "pk-0001");
    EXPECT_EQ(az.argvs(), (std::vector<Argv>{kFind, kList, secrets_of("a%2Fb%20c")}));
}

// A blank line from the query means that no service matched. The error text of az is passed on
// unchanged, newline included, and a null key counts the same as an absent one.
TEST(ApimLookups, FailuresAsText) {
    FakeAz az(rules({
        answer(kFind, "\n"),
        failure(kList, "ERROR: (ResourceNotFound) gone\n"),
        answer(secrets_of("empty"), R"({"value":[]})"),
        answer(secrets_of("nokey"), R"({"primaryKey":null})"),
        answer(secrets_of("broken"), R"({"primaryKey":"pk-SECRET-1)"),
    }));
    EXPECT_EQ(error_of(find_apim_resource_group(kSub, "orders-apim")),
              "No APIM service of that name found in this subscription");
    EXPECT_EQ(error_of(list_apim_subscriptions(kSub, "rg-apim", "orders-apim")),
              "ERROR: (ResourceNotFound) gone\n");
    EXPECT_EQ(error_of(fetch_apim_subscription_key(kSub, "rg-apim", "orders-apim", "empty")),
              "primaryKey not found in listSecrets response");
    EXPECT_EQ(error_of(fetch_apim_subscription_key(kSub, "rg-apim", "orders-apim", "nokey")),
              "primaryKey not found in listSecrets response");
    // A broken answer is reported without repeating it: it may hold the key.
    const auto broken =
        error_of(fetch_apim_subscription_key(kSub, "rg-apim", "orders-apim", "broken"));
    ASSERT_TRUE(broken);
    EXPECT_TRUE(broken->starts_with("bad JSON from listSecrets: ")) << *broken;
    EXPECT_EQ(broken->find("pk-SECRET"), std::string::npos) << *broken;

    az.set_scenario(rules(
        {answer(kFind, "<html><body>502 Bad Gateway</body></html>\n"), answer(kList, "<html>")}));
    // az succeeded here but printed a page of HTML. The lookup does not take it for a group name,
    // and its message leaves the text out.
    EXPECT_EQ(error_of(find_apim_resource_group(kSub, "orders-apim")),
              "az resource list gave no resource group name: unexpected answer");
    const auto listing = error_of(list_apim_subscriptions(kSub, "rg-apim", "orders-apim"));
    ASSERT_TRUE(listing);
    EXPECT_TRUE(listing->starts_with("bad JSON from listing APIM subscriptions: ")) << *listing;

    // Stands last because it stays in force until the end of the test: az cannot be started from
    // here on.
    NoAzOnPath no_az;
    const auto not_started = error_of(find_apim_resource_group(kSub, "orders-apim"));
    ASSERT_TRUE(not_started);
    EXPECT_TRUE(not_started->starts_with("az resource list failed: ")) << *not_started;
    const auto rest = error_of(list_apim_subscriptions(kSub, "rg-apim", "orders-apim"));
    ASSERT_TRUE(rest);
    EXPECT_TRUE(rest->starts_with("az rest failed: ")) << *rest;
}

// The messages name the field and the rule but not the refused value, which in the second case
// holds a pasted password. FakeAz has no rules, and the empty call list at the end shows that az
// was not run.
TEST(ApimLookups, NamesOutsideTheRulesNeverReachAz) {
    FakeAz az(rules({}));
    const struct {
        const char* what;
        std::string subscription;
        std::string group;
        std::string service;
        std::string error;
    } cases[] = {
        {"a query injection", kSub, "rg-apim", "x'] | [0].id || ['",
         "Refused: the service name is not a valid API Management service name (1-50 letters, "
         "digits and hyphens, starting with a letter)."},
        {"user information pasted as the service", kSub, "rg-apim", "ops:S3krPw99@contoso",
         "Refused: the service name is not a valid API Management service name (1-50 letters, "
         "digits and hyphens, starting with a letter)."},
        {"a path in the group", kSub, "../../providers", "orders-apim",
         "Refused: the resource group is not a valid resource group name (1-90 letters, digits, "
         "'_', '-', '.', '(' and ')', not ending with '.')."},
        {"an option as the subscription", "--debug", "rg-apim", "orders-apim",
         "Refused: the subscription is not a subscription id (8-4-4-4-12 hexadecimal digits)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(error_of(list_apim_subscriptions(c.subscription, c.group, c.service)), c.error);
        EXPECT_EQ(error_of(fetch_apim_subscription_key(c.subscription, c.group, c.service, "s")),
                  c.error);
    }
    // This lookup takes no group, so the bad service name is tried alone; cases[0] must stay the
    // entry with the same name.
    EXPECT_EQ(error_of(find_apim_resource_group(kSub, "x'] | [0].id || ['")), cases[0].error);
    EXPECT_TRUE(az.argvs().empty());
}

TEST(ApimLookups, EveryLookUpGivesUpAfterItsLimit) {
    FakeAz az(rules({{{"prefix", Argv{"resource"}}, {"hang", true}},
                     {{"prefix", Argv{"rest"}}, {"hang", true}}}));
    const std::string expected = az_timeout_text(std::chrono::seconds(1));
    // Pins the wording to one second, as the comparisons below only show that the three results
    // equal this same text.
    EXPECT_NE(expected.find("did not return within 1s"), std::string::npos) << expected;
    // Three limits of 1 s fit well under 15 s, whereas a single lookup waiting for the default 20
    // s would go past it.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(find_apim_resource_group(kSub, "orders-apim", std::chrono::seconds(1))),
              expected);
    EXPECT_EQ(
        error_of(list_apim_subscriptions(kSub, "rg-apim", "orders-apim", std::chrono::seconds(1))),
        expected);
    EXPECT_EQ(error_of(fetch_apim_subscription_key(kSub, "rg-apim", "orders-apim", "sub-1",
                                                   std::chrono::seconds(1))),
              expected);
    // Each at the limit given, not at the default one (20 s).
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
}

}  // namespace
}  // namespace zolm::azure
