#pragma once
// Logic App (Standard) workflows through the site's host runtime: the workflow list, one
// workflow's definition, its recent runs, the actions of one run and a trigger's callback URL.
// Each call runs `az rest` against Resource Manager, which adds the session's bearer token.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"

namespace zolm::azure {

struct WorkflowEntry {
    std::string name;
    std::vector<std::string> triggers;  // ascending byte order of the names
    std::optional<std::string> state;

    bool operator==(const WorkflowEntry&) const = default;
};

struct WorkflowRun {
    std::string name;  // the run's id
    std::string status;
    std::string start_time;  // the service's own text
    std::optional<std::string> end_time;

    bool operator==(const WorkflowRun&) const = default;
};

struct RunAction {
    std::string name;
    std::string status;
    std::optional<std::string> error;

    bool operator==(const RunAction&) const = default;
};

// The keys of a JSON object in its key order (ascending bytes); empty for anything else.
std::vector<std::string> json_object_keys(const nlohmann::json& object);

// The string "name" of each element of a JSON array, in order; other elements are skipped.
std::vector<std::string> json_item_names(const nlohmann::json& elements);

Result<std::vector<WorkflowEntry>> list_workflows(std::string_view subscription,
                                                  std::string_view resource_group,
                                                  std::string_view app_name);

// Deeper than any real definition; a deeper one is reported as unreadable.
inline constexpr std::size_t kMaxDefinitionDepth = 1000;

// The definition file of the workflow ("properties"."files"."workflow.json"), or the whole
// response when it has none; an error for a response nested deeper than kMaxDefinitionDepth.
Result<nlohmann::json> get_workflow_definition(std::string_view subscription,
                                               std::string_view resource_group,
                                               std::string_view app_name,
                                               std::string_view workflow);

// At most `top` runs, in the service's order (newest first).
Result<std::vector<WorkflowRun>> list_workflow_runs(std::string_view subscription,
                                                    std::string_view resource_group,
                                                    std::string_view app_name,
                                                    std::string_view workflow, std::uint32_t top);

Result<std::vector<RunAction>> list_run_actions(std::string_view subscription,
                                                std::string_view resource_group,
                                                std::string_view app_name,
                                                std::string_view workflow,
                                                std::string_view run_name);

// The first callback URL that one of the workflow's triggers gives, tried in the listed order
// ("manual" when the triggers cannot be listed).
Result<std::string> get_trigger_callback_url(std::string_view subscription,
                                             std::string_view resource_group,
                                             std::string_view app_name, std::string_view workflow);

}  // namespace zolm::azure
