// Every argument vector the Azure operations build goes through the real az's parser: the
// operations run once against the fake az, which records what they asked, and each recorded
// vector is then given to the installed az with an empty configuration folder. Nobody is signed
// in there, so a vector az understands ends at the sign-in check ("Please run 'az login'", exit
// 1) without any network; one it does not understand ends with exit 2 and its argument error.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "../../support/fake_az.hpp"
#include "../../support/temp_dir.hpp"
#include "services/azure/api_management.hpp"
#include "services/azure/app_settings.hpp"
#include "services/azure/azure_resource_health.hpp"
#include "services/azure/cost_management.hpp"
#include "services/azure/devops.hpp"
#include "services/azure/eventgrid.hpp"
#include "services/azure/function_apps.hpp"
#include "services/azure/role_assignments.hpp"
#include "services/azure/service_bus_admin.hpp"
#include "services/azure/signin.hpp"
#include "services/azure/workflows.hpp"
#include "services/child_process.hpp"

namespace zolm::azure {
namespace {

using nlohmann::json;
using Argv = std::vector<std::string>;

// Debian's azure-cli package, installed by scripts/install-deps.sh for the tests only. Named by
// its path: the fake az comes first on PATH.
constexpr const char* kRealAz = "/usr/bin/az";

// Commands that come from az extensions, which the package does not hold and az would try to
// download: their vectors cannot be checked here.
const std::map<Argv, std::string> kExtensionCommands{
    {{"monitor", "app-insights"}, "the application-insights extension"},
    {{"pipelines"}, "the azure-devops extension"},
};

// Debian's package is an old release, and some of its command groups fail to load their modules
// ("The command failed with an unexpected error" with an ImportError, before any argument is
// read): their vectors cannot be checked either, and are listed.
constexpr std::string_view kUnexpectedError = "The command failed with an unexpected error";

// Past the parser: az asked for a sign-in. Most commands end with exit 1 and "Please run 'az
// login' to setup account."; `az account list` prints an empty list with a warning, "Please run
// "az login" to access your accounts."
bool reached_sign_in(const services::ChildOutcome& outcome) {
    if (outcome.exit_code == 1) {
        return outcome.err.find("Please run 'az login'") != std::string::npos;
    }
    return outcome.exit_code == 0 &&
           outcome.err.find("Please run \"az login\"") != std::string::npos;
}

// What az_login starts is left out as well: it is the sign-in itself, interactive and on the
// network, and never reaches the sign-in check.

constexpr const char* kSub = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
constexpr const char* kRg = "rg-int";
constexpr const char* kSite = "la-orders";

// Answers that let each operation go on to its next call.
json collecting_scenario() {
    const json account{{"id", kSub},
                       {"name", "Integration"},
                       {"tenantId", "72f988bf-86f1-41af-91ab-2d7cd011db47"},
                       {"isDefault", true},
                       {"state", "Enabled"},
                       {"user", {{"name", "ops@example.com"}, {"type", "user"}}}};
    return json{
        {"rules",
         json::array({
             {{"prefix", {"account", "show"}}, {"stdout_json", account}},
             {{"prefix", {"account", "get-access-token"}}, {"exit", 1}},
             {{"prefix", {"rest", "--method", "GET"}}, {"stdout_json", {{"value", json::array()}}}},
         })},
        {"default", {{"stdout", "[]\n"}}}};
}

// The argument vectors of every operation, each once, in the order they ran.
std::vector<json> recorded_calls() {
    testing::FakeAz az(collecting_scenario());
    const std::string site_id = std::string("/subscriptions/") + kSub + "/resourceGroups/" + kRg +
                                "/providers/Microsoft.Web/sites/" + kSite;
    (void)probe_az_session();
    (void)list_subscriptions();
    (void)list_logic_app_sites(kSub);
    (void)list_workflows(kSub, kRg, kSite);
    (void)get_workflow_definition(kSub, kRg, kSite, "orders-intake");
    (void)list_workflow_runs(kSub, kRg, kSite, "orders-intake", 20);
    (void)list_run_actions(kSub, kRg, kSite, "orders-intake", "08584");
    (void)get_trigger_callback_url(kSub, kRg, kSite, "orders-intake");
    (void)list_function_apps(kSub, kRg);
    (void)list_functions(kSub, kRg, "fa-orders");
    (void)list_app_insights_names(kSub, kRg);
    (void)query_function_metrics(kSub, kRg, "ai-int", "fa-orders", 7);
    (void)query_function_failures(kSub, kRg, "ai-int", "fa-orders", "Ingest", 7);
    for (const auto action : {FunctionAppAction::Start, FunctionAppAction::Stop,
                              FunctionAppAction::Restart, FunctionAppAction::SyncTriggers}) {
        (void)run_functionapp_action(action, kSub, kRg, "fa-orders");
    }
    (void)list_app_settings(kSub, kRg, "fa-orders");
    (void)set_app_setting(kSub, kRg, "fa-orders", "Mode", "fast");
    (void)list_app_config_values(kSub, "appcs-int");
    (void)get_key_vault_secret("kv-int", "queue-connection");
    (void)list_role_assignments(kSub, "5b8c2f0e-1a4d-4c3e-9f61-0d2b7a9e4c11");
    (void)assign_role("5b8c2f0e-1a4d-4c3e-9f61-0d2b7a9e4c11", "Storage Blob Data Contributor",
                      site_id);
    (void)assign_cosmos_sql_role(kSub, kRg, "cosmos-int", "5b8c2f0e-1a4d-4c3e-9f61-0d2b7a9e4c11",
                                 "00000000-0000-0000-0000-000000000002", "/");
    (void)get_webapp_principal_id(kSub, kRg, kSite);
    (void)get_webapp_location(kSub, kRg, kSite);
    (void)get_queue_counts(kSub, "sb-orders", kRg, "orders");
    (void)list_sb_namespaces(kSub, kRg);
    (void)get_sb_connection_string(kSub, kRg, "sb-orders");
    (void)list_eventgrid_topics(kSub, kRg);
    (void)list_eventgrid_system_topics(kSub, kRg);
    (void)list_eventgrid_subscriptions(kSub, std::string("/subscriptions/") + kSub +
                                                 "/resourceGroups/" + kRg +
                                                 "/providers/Microsoft.EventGrid/topics/orders");
    (void)list_system_topic_subscriptions(kSub, kRg, "st-blobs");
    (void)list_resource_health(kSub, kRg);
    (void)probe_resource_health("sb-orders", "Microsoft.ServiceBus/namespaces",
                                std::string("/subscriptions/") + kSub + "/resourceGroups/" + kRg +
                                    "/providers/Microsoft.ServiceBus/namespaces/sb-orders",
                                0);
    (void)month_to_date_cost(kSub, kRg);
    (void)find_apim_resource_group(kSub, "apim-int");
    (void)list_apim_subscriptions(kSub, kRg, "apim-int");
    (void)fetch_apim_subscription_key(kSub, kRg, "apim-int", "starter");
    (void)list_variable_groups("https://dev.azure.com/contoso", "integration");
    (void)delete_variable_group_variable("https://dev.azure.com/contoso", "integration", 7, "Mode");

    std::vector<json> calls;
    std::set<Argv> seen;
    for (auto& call : az.calls()) {
        if (seen.insert(call["argv"].get<Argv>()).second) calls.push_back(std::move(call));
    }
    return calls;
}

const std::string* extension_of(const Argv& argv) {
    for (const auto& [words, extension] : kExtensionCommands) {
        if (argv.size() >= words.size() && std::equal(words.begin(), words.end(), argv.begin())) {
            return &extension;
        }
    }
    return nullptr;
}

// The call's arguments with each "@{file}" pointing at a copy, in `folder`, of what the file held
// while the operation ran (the operation removed it afterwards).
Argv with_file_copies(const json& call, const std::filesystem::path& folder) {
    Argv argv = call["argv"].get<Argv>();
    std::size_t next = 0;
    for (auto& arg : argv) {
        if (!arg.starts_with('@')) continue;
        const json& file = call["files"].at(next);
        const auto copy = folder / fmt::format("file-{}.json", next++);
        std::ofstream(copy) << file.value("text", "");
        arg = "@" + copy.string();
    }
    return argv;
}

struct ParserVerdict {
    Argv argv;
    services::ChildOutcome outcome;
};

TEST(RealAzParser, TakesEveryArgumentVector) {
    if (!std::filesystem::exists(kRealAz)) {
        GTEST_SKIP() << kRealAz
                     << " is not installed (scripts/install-deps.sh --tests installs Debian's "
                        "azure-cli): the argument vectors were not checked against az's parser";
    }
    const auto calls = recorded_calls();
    ASSERT_FALSE(calls.empty());

    testing::TempDir config;  // an empty configuration: nobody is signed in
    testing::TempDir files;
    std::vector<ParserVerdict> verdicts;
    std::vector<std::string> skipped;
    for (const auto& call : calls) {
        Argv argv = with_file_copies(call, files.path());
        if (const auto* extension = extension_of(argv)) {
            skipped.push_back(fmt::format("az {} (from {})", fmt::join(argv, " "), *extension));
            continue;
        }
        verdicts.push_back({std::move(argv), {}});
    }

    // az takes about a second to start: the vectors run side by side.
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 6; ++i) {
        workers.emplace_back([&] {
            for (std::size_t k; (k = next++) < verdicts.size();) {
                services::ChildCommand command{kRealAz, verdicts[k].argv};
                command.env = {{"AZURE_CONFIG_DIR", config.path().string()},
                               {"AZURE_CORE_COLLECT_TELEMETRY", "false"},
                               {"AZURE_CORE_NO_COLOR", "true"},
                               {"AZURE_EXTENSION_USE_DYNAMIC_INSTALL", "no"}};
                verdicts[k].outcome = services::run_child(command);
            }
        });
    }
    for (auto& worker : workers)
        worker.join();

    std::vector<std::string> unloadable;
    for (const auto& verdict : verdicts) {
        const auto& outcome = verdict.outcome;
        const std::string command = fmt::format("az {}", fmt::join(verdict.argv, " "));
        if (outcome.exit_code == 1 && outcome.err.find(kUnexpectedError) != std::string::npos &&
            (outcome.err.find("ImportError") != std::string::npos ||
             outcome.err.find("No module named") != std::string::npos)) {
            unloadable.push_back(command);
            continue;
        }
        EXPECT_TRUE(reached_sign_in(outcome))
            << command << "\nexit " << outcome.exit_code << ": " << outcome.err;
    }
    std::cout << "Not checkable here:\n";
    for (const auto& line : skipped)
        std::cout << "  " << line << "\n";
    for (const auto& line : unloadable)
        std::cout << "  " << line << " (the package's module for it does not load)\n";
}

}  // namespace
}  // namespace zolm::azure
