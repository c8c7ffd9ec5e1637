#pragma once
// The exact az argument vectors of the Function App reads that several views and tests make (the
// app listing, an app's functions, the Application Insights components and queries, and an
// identity's role assignments), for tests that answer or assert them.

#include <cstdint>
#include <string>
#include <vector>

namespace zolm::testing {

inline std::vector<std::string> function_app_list_argv(const std::string& subscription,
                                                       const std::string& resource_group) {
    return {"functionapp",
            "list",
            "--subscription",
            subscription,
            "--resource-group",
            resource_group,
            "--query",
            "[].{name:name,state:state,principalId:identity.principalId}",
            "-o",
            "json"};
}

inline std::vector<std::string> function_list_argv(const std::string& subscription,
                                                   const std::string& resource_group,
                                                   const std::string& app) {
    return {"functionapp",
            "function",
            "list",
            "--subscription",
            subscription,
            "--resource-group",
            resource_group,
            "--name",
            app,
            "--query",
            "[].{name:name,language:language,isDisabled:isDisabled}",
            "-o",
            "json"};
}

inline std::vector<std::string> insights_names_argv(const std::string& subscription,
                                                    const std::string& resource_group) {
    return {"monitor",
            "app-insights",
            "component",
            "show",
            "--subscription",
            subscription,
            "--resource-group",
            resource_group,
            "--query",
            "[].name",
            "-o",
            "json"};
}

// An Application Insights query over the last `days` days: the query text and the time span az
// sends beside it (--offset) cover the same days.
inline std::vector<std::string> insights_query_argv(const std::string& subscription,
                                                    const std::string& resource_group,
                                                    const std::string& insights,
                                                    const std::string& query, std::uint32_t days) {
    return {"monitor",
            "app-insights",
            "query",
            "--subscription",
            subscription,
            "--apps",
            insights,
            "--resource-group",
            resource_group,
            "--analytics-query",
            query,
            "--offset",
            std::to_string(days) + "d",
            "-o",
            "json"};
}

// The per-function metrics query of one Function App (`role_literal`, as it stands between the
// query's quotes) over the last `days` days.
inline std::string function_metrics_query(const std::string& role_literal, std::uint32_t days) {
    return "requests | where timestamp > ago(" + std::to_string(days) +
           "d) | where cloud_RoleName == '" + role_literal +
           "' | summarize success=countif(success==true), errors=countif(success==false), "
           "lastRun=max(timestamp) by operation_Name | order by operation_Name asc";
}

inline std::vector<std::string> role_list_argv(const std::string& subscription,
                                               const std::string& principal) {
    return {"role",       "assignment",
            "list",       "--subscription",
            subscription, "--assignee",
            principal,    "--all",
            "--query",    "[].{roleName:roleDefinitionName,scope:scope}",
            "-o",         "json"};
}

}  // namespace zolm::testing
