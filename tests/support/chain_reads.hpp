#pragma once
// The fake az's answers to a chain check's reads (a workflow's recent runs, a run's actions, a
// queue's counts) for the profile sub-1 / rg-1 / logic-1 with the namespace sbns-prod.

#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "fake_az.hpp"
#include "records/az_config.hpp"

namespace zolm::testing {

inline constexpr const char* kSweepNamespace = "sbns-prod";

// The profile these reads belong to.
inline records::AzConfig sweep_profile(std::string sb_namespace = kSweepNamespace) {
    records::AzConfig config;
    config.subscription = "sub-1";
    config.resource_group = "rg-1";
    config.app_name = "logic-1";
    config.sb_namespace = std::move(sb_namespace);
    config.label = "Prod";
    return config;
}

inline std::string workflow_url(const std::string& workflow) {
    return "https://management.azure.com/subscriptions/sub-1/resourceGroups/rg-1/providers/"
           "Microsoft.Web/sites/logic-1/hostruntime/runtime/webhooks/workflow/api/management/"
           "workflows/" +
           workflow;
}

inline std::vector<std::string> runs_argv(const std::string& workflow, int top = 20) {
    return {"rest",
            "--method",
            "GET",
            "--url",
            workflow_url(workflow) + "/runs?api-version=2024-04-01&$top=" + std::to_string(top),
            "--output",
            "json"};
}

inline std::vector<std::string> run_actions_argv(const std::string& workflow,
                                                 const std::string& run) {
    return {"rest",
            "--method",
            "GET",
            "--url",
            workflow_url(workflow) + "/runs/" + run + "/actions?api-version=2024-04-01",
            "--output",
            "json"};
}

inline std::vector<std::string> queue_argv(const std::string& queue,
                                           const std::string& ns = kSweepNamespace) {
    return {"servicebus", "queue",
            "show",       "--subscription",
            "sub-1",      "--namespace-name",
            ns,           "--resource-group",
            "rg-1",       "--name",
            queue,        "--output",
            "json"};
}

// Runs "run-0", "run-1"... newest first; every run took ten seconds.
inline nlohmann::json run_list(const std::vector<std::string>& statuses) {
    nlohmann::json value = nlohmann::json::array();
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        value.push_back({{"name", fmt::format("run-{}", i)},
                         {"properties",
                          {{"status", statuses[i]},
                           {"startTime", "2024-05-01T10:00:00Z"},
                           {"endTime", "2024-05-01T10:00:10Z"}}}});
    }
    return {{"value", value}};
}

inline nlohmann::json runs_ok(const std::string& workflow, const std::vector<std::string>& statuses,
                              int delay_ms = 0, int top = 20) {
    nlohmann::json rule{{"argv", runs_argv(workflow, top)}, {"stdout_json", run_list(statuses)}};
    if (delay_ms) rule["delay_ms"] = delay_ms;
    return rule;
}

inline nlohmann::json queue_ok(const std::string& queue, int active, int dead,
                               const std::string& ns = kSweepNamespace) {
    return {{"argv", queue_argv(queue, ns)},
            {"stdout_json",
             {{"name", queue},
              {"countDetails",
               {{"activeMessageCount", active},
                {"deadLetterMessageCount", dead},
                {"scheduledMessageCount", 0}}}}}};
}

inline nlohmann::json fails(std::vector<std::string> argv, const std::string& stderr_text) {
    return {{"argv", std::move(argv)}, {"stderr", stderr_text}, {"exit", 1}};
}

// The rules, and a failure for any call they do not name.
inline nlohmann::json strict_scenario(std::vector<nlohmann::json> list) {
    nlohmann::json s = rules(std::move(list));
    s["default"] = {{"stderr", "ERROR: unexpected call\n"}, {"exit", 2}};
    return s;
}

}  // namespace zolm::testing
