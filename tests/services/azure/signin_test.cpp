/*
 * Runs sign-in, the session probe and the two account listings against a fake az that replies by
 * rules and records the argument list of each call. The tests then compare both what the C++ side
 * returned and what the tool was asked. az_login returns before its child has finished, so its
 * tests poll the log through wait_for_calls; the probe and the listings need the tool's output, so
 * their tests read the log straight after the call. The AzureCliMissing tests use no fake and
 * point PATH at a folder of their own instead. PATH belongs to the whole process, so these tests
 * must not run side by side on threads of one process.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../support/az_failures.hpp"
#include "../../support/azure_shapes.hpp"
#include "../../support/fake_az.hpp"
#include "services/azure/signin.hpp"

namespace zolm::azure {
namespace {

using records::AzAccount;
using records::AzSubscription;
using records::LogicAppSite;
using testing::answer;
using testing::failure;
using testing::FakeAz;
using testing::rules;
using Argv = std::vector<std::string>;
using nlohmann::json;
namespace fs = std::filesystem;

// Whole argument lists, compared element by element: an added option or a changed order in the
// code under test fails the tests that use them.
const Argv kShow{"account", "show", "--output", "json"};
// With "--output none" az prints no token, so the probe has just success or the error text to go
// by.
const Argv kToken{"account", "get-access-token", "--output", "none"};
const Argv kList{"account", "list", "--output", "json"};
// The query also renames resourceGroup to resource_group, the key the record reader insists on
// (see RecordTexts). The subscription id is the one the tests pass to list_logic_app_sites.
const Argv kSites{"resource",
                  "list",
                  "--subscription",
                  "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c",
                  "--resource-type",
                  "Microsoft.Web/sites",
                  "--query",
                  "[?contains(kind || '', 'workflowapp')].{name:name,resource_group:resourceGroup}",
                  "--output",
                  "json"};

// What "az account show" prints for a signed-in user.
constexpr const char* kAccountShow = R"({
  "environmentName": "AzureCloud",
  "homeTenantId": "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b",
  "id": "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c",
  "isDefault": true,
  "managedByTenants": [],
  "name": "Contoso Integration - Prod",
  "state": "Enabled",
  "tenantDefaultDomain": "contoso.onmicrosoft.com",
  "tenantDisplayName": "Contoso",
  "tenantId": "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b",
  "user": {
    "name": "ops@contoso.com",
    "type": "user"
  }
}
)";

// The name, id and tenantId of kAccountShow, filled in by position. AzSubscription takes its id
// before its name, so the two orders must not be mixed up.
const AzAccount kAccount{"Contoso Integration - Prod", "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c",
                         "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b"};

// PATH replaced for the test's lifetime.
class PathOverride {
  public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may no longer be valid once the variable changes. The new PATH is this one folder, so an az
    // installed elsewhere on the machine is not found.
    explicit PathOverride(const fs::path& folder) : saved_(std::getenv("PATH")) {
        ::setenv("PATH", folder.c_str(), 1);
    }
    ~PathOverride() { ::setenv("PATH", saved_.c_str(), 1); }

  private:
    std::string saved_;
};

// az_login does not wait for its child: wait for the fake's log instead.
std::vector<Argv> wait_for_calls(const FakeAz& az, std::size_t count) {
    // A steady clock keeps the limit right when the system time is changed. The limit is generous
    // because it is spent in full only when a call never arrives.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto calls = az.argvs();
    // The log is read once before the loop, so calls already there are returned without a sleep.
    // On timeout the short list is returned as it is, so callers have to check its size or
    // contents themselves.
    while (calls.size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        calls = az.argvs();
    }
    return calls;
}

TEST(AzLogin, StartsTheSignInWithTheTenantAsOneArgument) {
    // Matched by prefix, because what follows "login" differs from case to case.
    FakeAz az(rules({{{"prefix", {"login"}}, {"stdout", ""}}}));
    const struct {
        std::optional<std::string_view> tenant;
        Argv argv;
    } cases[] = {
        {std::nullopt, {"login"}},
        {"", {"login"}},
        {"contoso.onmicrosoft.com",
         {"login", "--tenant", "contoso.onmicrosoft.com", "--scope",
          "https://management.core.windows.net//.default"}},
        {"9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b --allow-no-subscriptions; id",
         {"login", "--tenant", "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b --allow-no-subscriptions; id",
          "--scope", "https://management.core.windows.net//.default"}},
    };
    // One fake serves all the cases, so its log grows: after case i it holds i + 1 calls, the
    // newest at index i. Waiting for that entry before the next sign-in starts also keeps the log
    // in case order. The last tenant, with its blanks and "; id", must arrive as a single
    // argument, which shows that no shell splits it.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto result = az_login(cases[i].tenant);
        ASSERT_TRUE(result.ok()) << result.error();
        const auto calls = wait_for_calls(az, i + 1);
        ASSERT_EQ(calls.size(), i + 1);
        EXPECT_EQ(calls[i], cases[i].argv);
    }
}

TEST(AzLogin, ReturnsWithoutWaitingForTheSignIn) {
    FakeAz az(rules({{{"argv", {"login"}}, {"delay_ms", 3000}}}));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(az_login(std::nullopt).ok());
    // The bound lies below the fake's delay of 3000 ms, so a call that waited for its child would
    // fail here, while a slow process start still has room.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // This wait also keeps the fake in scope until the child has logged its call.
    EXPECT_EQ(wait_for_calls(az, 1), std::vector<Argv>{{"login"}});
}

TEST(AzLogin, RefusesATenantThatAzWouldReadAsAnOptionOrAFile) {
    FakeAz az(rules({{{"prefix", {"login"}}, {"stdout", ""}}}));
    for (const char* tenant : {"-", "--use-device-code", "-h", "@tenant.txt"}) {
        auto result = az_login(tenant);
        ASSERT_FALSE(result.ok()) << tenant;
        EXPECT_EQ(result.error(),
                  "Refused to start 'az login': the tenant must not start with \"-\" or \"@\", "
                  "which az would read as an option or a file name.");
    }
    // A later accepted sign-in is the only call that ever reached the tool.
    ASSERT_TRUE(az_login("contoso.onmicrosoft.com").ok());
    const auto calls = wait_for_calls(az, 1);
    // wait_for_calls returns as soon as one entry is there, so it cannot show that there is just
    // one. The pause gives a child wrongly started for a refused tenant time to log itself before
    // the log is read again.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(az.argvs().size(), 1u);
    // Index 2 is the tenant, after "login" and "--tenant".
    EXPECT_EQ(calls[0][2], "contoso.onmicrosoft.com");
}

TEST(AzureCliMissing, EveryOperationSaysSo) {
    testing::TempDir empty;
    // Declared after the folder, so it is destroyed first and PATH is restored before the folder
    // object goes.
    PathOverride path(empty.path());
    auto login = az_login("contoso.onmicrosoft.com");
    ASSERT_FALSE(login.ok());
    EXPECT_EQ(login.error(),
              "Azure CLI not found. Install it from "
              "https://learn.microsoft.com/cli/azure/install-azure-cli then restart the app.");
    EXPECT_EQ(probe_az_session(), (AzSessionStatus{AzSessionKind::CliMissing, std::nullopt}));
}

TEST(AzureCliMissing, AToolThatExistsButCannotRunIsNotMissing) {
    testing::TempDir bin;
    fs::create_directories(bin.path() / "az");  // found on PATH, but cannot be executed
    PathOverride path(bin.path());
    auto login = az_login(std::nullopt);
    ASSERT_FALSE(login.ok());
    // Just the start is compared; the reason after the colon is left open.
    EXPECT_TRUE(login.error().starts_with("Failed to start 'az login': ")) << login.error();
    // CliMissing is kept for a tool that is not found; one that is found but fails to start counts
    // as not signed in.
    EXPECT_EQ(probe_az_session().kind, AzSessionKind::NotSignedIn);
}

TEST(ProbeAzSession, OutcomesOfTheTwoCommands) {
    const auto ok_show = answer(kShow, kAccountShow);
    const auto ok_token = answer(kToken, "");
    // A status carries an account just when it is SignedIn. Members absent from the account object
    // are left empty ("{}" gives AzAccount{}), but a null name rejects the whole object. A refused
    // token becomes Expired or NotSignedIn by its error text, matched with case: "The token has
    // expired." gives Expired, "Token EXPIRED" does not.
    const struct {
        const char* label;
        std::vector<nlohmann::json> rules;
        AzSessionStatus status;
        std::vector<Argv> argvs;
    } cases[] = {
        {"signed in", {ok_show, ok_token}, {AzSessionKind::SignedIn, kAccount}, {kShow, kToken}},
        {"empty account object",
         {answer(kShow, "{}\n"), ok_token},
         {AzSessionKind::SignedIn, AzAccount{}},
         {kShow, kToken}},
        {"refresh refused with AADSTS",
         {ok_show, failure(kToken,
                           "ERROR: AADSTS50173: The provided grant has been invalidated due to a "
                           "password change or reset.\n")},
         {AzSessionKind::Expired, std::nullopt},
         {kShow, kToken}},
        {"refresh refused, token expired",
         {ok_show, failure(kToken, "ERROR: The token has expired.\n")},
         {AzSessionKind::Expired, std::nullopt},
         {kShow, kToken}},
        {"no refresh token",
         {ok_show, failure(kToken, "ERROR: No refresh token could be found for ops@contoso.com\n")},
         {AzSessionKind::Expired, std::nullopt},
         {kShow, kToken}},
        {"refusal without a needle",
         {ok_show, failure(kToken, "ERROR: Please run 'az login' to setup account.\n")},
         {AzSessionKind::NotSignedIn, std::nullopt},
         {kShow, kToken}},
        {"needles are case-sensitive",
         {ok_show, failure(kToken, "ERROR: Token EXPIRED; Refresh Token unusable\n")},
         {AzSessionKind::NotSignedIn, std::nullopt},
         {kShow, kToken}},
        {"no account: the token is never asked for",
         {failure(kShow, "ERROR: Please run 'az login' to setup account.\n"), ok_token},
         {AzSessionKind::NotSignedIn, std::nullopt},
         {kShow}},
        {"account output not JSON",
         {answer(kShow, "Contoso Integration - Prod\n"), ok_token},
         {AzSessionKind::NotSignedIn, std::nullopt},
         {kShow}},
        {"account output an array",
         {answer(kShow, R"(["n", "i", "t"])"), ok_token},
         {AzSessionKind::NotSignedIn, std::nullopt},
         {kShow}},
        {"account name not a text",
         {answer(kShow, R"({"name": null, "id": "x"})"), ok_token},
         {AzSessionKind::NotSignedIn, std::nullopt},
         {kShow}},
    };
    for (const auto& c : cases) {
        // A new fake for each case, so neither rules nor logged calls carry over.
        FakeAz az(rules(c.rules));
        EXPECT_EQ(probe_az_session(), c.status) << c.label;
        // Shows which commands ran and in what order. Where the account is refused, a rule for the
        // token is still there, so {kShow} alone proves that the probe stopped by itself.
        EXPECT_EQ(az.argvs(), c.argvs) << c.label;
    }
}

TEST(ListSubscriptions, ReadsTheToolsList) {
    FakeAz az(rules({answer(kList, R"([
  {
    "cloudName": "AzureCloud",
    "homeTenantId": "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b",
    "id": "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c",
    "isDefault": true,
    "managedByTenants": [],
    "name": "Contoso Integration - Prod",
    "state": "Enabled",
    "tenantId": "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b",
    "user": {
      "name": "ops@contoso.com",
      "type": "user"
    }
  },
  {
    "cloudName": "AzureCloud",
    "homeTenantId": "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b",
    "id": "0a9b8c7d-6e5f-4a3b-2c1d-0e9f8a7b6c5d",
    "isDefault": false,
    "managedByTenants": [],
    "name": "Contoso Integration - Dev",
    "state": "Enabled",
    "tenantId": "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b",
    "user": {
      "name": "ops@contoso.com",
      "type": "user"
    }
  }
]
)")}));
    auto subscriptions = list_subscriptions();
    ASSERT_TRUE(subscriptions.ok()) << subscriptions.error();
    // Of each element only the id and the name are kept, in the order of the tool's list.
    EXPECT_EQ(subscriptions.value(),
              (std::vector<AzSubscription>{
                  {"3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c", "Contoso Integration - Prod"},
                  {"0a9b8c7d-6e5f-4a3b-2c1d-0e9f8a7b6c5d", "Contoso Integration - Dev"}}));
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kList});
}

// Sites as az lists them: only Logic App Standard sites ("workflowapp" in their kind) are read.
// A site of the subscription without a kind (null, or no member at all) is passed over, not a
// failure of the query (az's JMESPath refuses contains() on null).
TEST(ListLogicAppSites, ReadsTheWorkflowApps) {
    const auto site = [](const std::string& name, const std::string& group, const json& kind) {
        // The kind is overwritten afterwards; being JSON, it can be a text or, from nullptr, a
        // JSON null.
        json out = testing::function_app_site(name, "Running", std::nullopt,
                                              "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c", group);
        out["kind"] = kind;
        return out;
    };
    json kindless = site("web-legacy", "rg-web", nullptr);
    // Removes the member altogether, so that an absent kind is tried as well as the null one of
    // "web-static".
    kindless.erase("kind");
    FakeAz az(rules(
        {{{"argv", kSites},
          {"stdout_json",
           json::array({site("la-orders-prod", "rg-integration-prod", "functionapp,workflowapp"),
                        site("fa-ingest", "rg-integration-prod", "functionapp,linux"),
                        site("web-static", "rg-web", nullptr), kindless,
                        site("la-billing-prod", "rg-billing",
                             "functionapp,linux,container,workflowapp")})}}}));
    auto sites = list_logic_app_sites("3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c");
    ASSERT_TRUE(sites.ok()) << sites.error();
    // Five sites go in and two come out. "workflowapp" may stand anywhere in the kind, as in
    // "functionapp,linux,container,workflowapp", while "functionapp,linux" is passed over.
    EXPECT_EQ(sites.value(), (std::vector<LogicAppSite>{{"la-orders-prod", "rg-integration-prod"},
                                                        {"la-billing-prod", "rg-billing"}}));
    EXPECT_EQ(az.argvs(), std::vector<Argv>{kSites});
}

TEST(AccountListings, FailureCases) {
    // The queries are passed as lambdas, so each runs when the helper calls it and not while the
    // table is being built.
    testing::expect_az_failure_cases({
        {"subscriptions", [] { return testing::error_of(list_subscriptions()); },
         "az account list failed", Stderr::AsIs, true},
        {"sites",
         [] {
             return testing::error_of(list_logic_app_sites("3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c"));
         },
         "az resource list failed", Stderr::AsIs, true},
    });
}

// What the record reader makes of listings that are JSON.
TEST(AccountListings, RecordTexts) {
    // One output is fed to both listings, which need different keys: id and name for a
    // subscription, name and resource_group for a site. So {"name": "la", "resourceGroup": "rg"}
    // fails one for id and the other for resource_group. A null expectation means success with an
    // empty list.
    const struct {
        const char* label;
        nlohmann::json rule;
        const char* subscriptions;  // the error expected from each listing, or its start
        const char* sites;
        bool exact;
    } cases[] = {
        {"empty list", answer({}, "[]\n"), nullptr, nullptr, true},
        {"element without name", answer({}, R"([{"id": "x", "resource_group": "rg"}])"),
         "parse: missing field `name`", "parse: missing field `name`", true},
        {"site read by Azure's own key", answer({}, R"([{"name": "la", "resourceGroup": "rg"}])"),
         "parse: missing field `id`", "parse: missing field `resource_group`", true},
        {"name null", answer({}, R"([{"id": "x", "name": null, "resource_group": "rg"}])"),
         "parse: ", "parse: ", false},
    };
    for (const auto& c : cases) {
        // The empty argv given to answer() is replaced in two copies of the rule, so each command
        // gets the same output.
        auto list_rule = c.rule;
        list_rule["argv"] = kList;
        auto sites_rule = c.rule;
        sites_rule["argv"] = kSites;
        FakeAz az(rules({list_rule, sites_rule}));
        // Generic because the two listings return different result types. A failed ASSERT leaves
        // just this lambda, so the second listing is still checked after the first has failed.
        const auto check = [&](const auto& result, const char* expected) {
            if (!expected) {
                ASSERT_TRUE(result.ok()) << c.label << ": " << result.error();
                EXPECT_TRUE(result->empty()) << c.label;
                return;
            }
            ASSERT_FALSE(result.ok()) << c.label;
            if (c.exact) {
                EXPECT_EQ(result.error(), expected) << c.label;
            } else {
                EXPECT_TRUE(result.error().starts_with(expected))
                    << c.label << ": " << result.error();
                // The text must go on after the expected start, so a bare "parse: " without a
                // reason fails.
                EXPECT_GT(result.error().size(), std::string_view(expected).size()) << c.label;
            }
        };
        check(list_subscriptions(), c.subscriptions);
        check(list_logic_app_sites("3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c"), c.sites);
        EXPECT_EQ(az.argvs(), (std::vector<Argv>{kList, kSites})) << c.label;
    }
}

}  // namespace
}  // namespace zolm::azure
