// Every argument vector the Azure operations build goes through the real az's parser: the
// operations run once against the fake az, which records what they asked, and each recorded
// vector is then given to the installed az with an empty configuration folder. Nobody is signed
// in there, so a vector az understands ends at the sign-in check ("Please run 'az login'", exit
// 1) without any network; one it does not understand ends with exit 2 and its argument error.
//
// Each vector also has a control run: the same vector with an option no command has after it.
// Exit 2 with that option alone unrecognized proves that the command's group loaded and that the
// parser took every other argument, so a vector whose command then fails in this old package (its
// handler breaking after the sign-in check) is still checked. The vectors of a group that does
// not load (an import error in Debian's package before any argument is read), or of an extension
// that is not installed, cannot be checked here: they are listed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "../../support/fake_az.hpp"
#include "../../support/real_az.hpp"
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
using testing::kRealAz;

// Commands that come from az extensions: az knows them only while the extension is installed,
// and would try to download it otherwise (which the runs here turn off).
const std::map<Argv, std::string> kExtensionCommands{
    {{"monitor", "app-insights"},
     "az's application-insights extension (Debian does not package it)"},
    {{"pipelines"}, "az's azure-devops extension (Debian's python3-azext-devops)"},
};

// The option of the control runs.
constexpr std::string_view kNoSuchOption = "--zolm-no-such-option";

constexpr std::string_view kUnexpectedError = "The command failed with an unexpected error";

// Past the parser: az asked for a sign-in. Most commands end with exit 1 and "Please run 'az
// login' to setup account."; `az account list` prints an empty list with a warning, "Please run
// "az login" to access your accounts."; the DevOps extension's commands end with exit 1 and
// "Before you can run Azure DevOps commands, you need to run the login command...".
bool reached_sign_in(const services::ChildOutcome& outcome) {
    if (outcome.exit_code == 1) {
        return outcome.err.find("Please run 'az login'") != std::string::npos ||
               outcome.err.find(
                   "Before you can run Azure DevOps commands, you need to run the "
                   "login command") != std::string::npos;
    }
    return outcome.exit_code == 0 &&
           outcome.err.find("Please run \"az login\"") != std::string::npos;
}

// Past the sign-in check, but this package's handler of the failure broke on an import of its
// own (the consumption group): "unexpected error" with the sign-in request in its traceback.
bool broke_after_sign_in(const services::ChildOutcome& outcome) {
    return outcome.exit_code == 1 && outcome.err.find(kUnexpectedError) != std::string::npos &&
           outcome.err.find("Please run 'az login'") != std::string::npos;
}

// The control run: the parser took every argument but the one no command has.
bool parsed_all_but_the_unknown_option(const services::ChildOutcome& control) {
    return control.exit_code == 2 &&
           control.err.find(fmt::format("unrecognized arguments: {}\n", kNoSuchOption)) !=
               std::string::npos;
}

// The group's modules fail to import before any argument is read.
bool group_does_not_load(const services::ChildOutcome& control) {
    return control.exit_code == 1 && control.err.find(kUnexpectedError) != std::string::npos &&
           (control.err.find("ImportError") != std::string::npos ||
            control.err.find("No module named") != std::string::npos);
}

// az does not know the command's group at all.
bool group_unknown(const services::ChildOutcome& control) {
    return control.exit_code == 2 &&
           control.err.find("is misspelled or not recognized by the system") != std::string::npos;
}

// What az_login starts is left out: it is the sign-in itself, interactive and on the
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

std::string command_text(const Argv& argv) {
    return fmt::format("az {}", fmt::join(argv, " "));
}

std::string outcome_text(const services::ChildOutcome& outcome) {
    return fmt::format("exit {}: {}", outcome.exit_code, outcome.err);
}

TEST(RealAzParser, TakesEveryArgumentVector) {
    if (!testing::real_az_installed()) {
        GTEST_SKIP() << kRealAz
                     << " is not installed (scripts/install-deps.sh --tests installs Debian's "
                        "azure-cli): the argument vectors were not checked against az's parser";
    }
    const auto calls = recorded_calls();
    ASSERT_FALSE(calls.empty());

    testing::TempDir config;  // an empty configuration: nobody is signed in
    testing::TempDir files;
    const auto command = [&](Argv argv) {
        return testing::real_az_command(std::move(argv), config.path(),
                                        {{"AZURE_EXTENSION_USE_DYNAMIC_INSTALL", "no"}});
    };
    std::vector<Argv> vectors;
    std::vector<services::ChildCommand> controls;
    for (const auto& call : calls) {
        vectors.push_back(with_file_copies(call, files.path()));
        Argv control = vectors.back();
        control.emplace_back(kNoSuchOption);
        controls.push_back(command(std::move(control)));
    }
    const auto control_outcomes = testing::run_side_by_side(controls);

    // The vectors whose control proved the parse run as they are, to see them past the parser
    // and its validators.
    std::vector<std::size_t> parsed;
    std::vector<services::ChildCommand> runs;
    std::vector<std::string> not_checkable;
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        const auto& control = control_outcomes[i];
        const std::string text = command_text(vectors[i]);
        if (parsed_all_but_the_unknown_option(control)) {
            parsed.push_back(i);
            runs.push_back(command(vectors[i]));
        } else if (const auto* extension = extension_of(vectors[i]);
                   extension && group_unknown(control)) {
            not_checkable.push_back(fmt::format("{} (needs {}, not installed)", text, *extension));
        } else if (group_does_not_load(control)) {
            not_checkable.push_back(text + " (the package's module for it does not load)");
        } else {
            ADD_FAILURE() << text << "\nits control run (with " << kNoSuchOption
                          << ") did not end at that option: " << outcome_text(control);
        }
    }
    const auto outcomes = testing::run_side_by_side(runs);

    std::vector<std::string> broken_after_parse;
    for (std::size_t k = 0; k < parsed.size(); ++k) {
        const std::string text = command_text(vectors[parsed[k]]);
        if (broke_after_sign_in(outcomes[k])) {
            broken_after_parse.push_back(text);
            continue;
        }
        EXPECT_TRUE(reached_sign_in(outcomes[k])) << text << "\n" << outcome_text(outcomes[k]);
    }
    std::cout << "Checked " << parsed.size() << " of " << vectors.size() << " vectors.\n";
    if (!broken_after_parse.empty()) {
        std::cout << "Checked by their control run; the package's command then breaks after the "
                     "sign-in check:\n";
        for (const auto& line : broken_after_parse)
            std::cout << "  " << line << "\n";
    }
    std::cout << "Not checkable here:\n";
    for (const auto& line : not_checkable)
        std::cout << "  " << line << "\n";
}

}  // namespace
}  // namespace zolm::azure
