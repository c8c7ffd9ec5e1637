#pragma once
// Function Apps of a resource group of a subscription: the apps and their managed identities, the functions of one
// app, the Application Insights components, two Application Insights queries (a function's recent
// failures and per-function request counts), and start / stop / restart / trigger sync. The
// Application Insights reads need az's application-insights extension: a failure that says it is
// missing ends with the line that adds it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.hpp"
#include "records/function_app.hpp"

namespace zolm::azure {

// One failed request of a function, as the failure query projects it.
struct FunctionFailure {
    std::string timestamp;
    std::string operation_name;
    std::string result_code;
    std::string custom_dimensions;  // the request's custom dimensions as one JSON text

    bool operator==(const FunctionFailure&) const = default;
};

enum class FunctionAppAction : std::uint8_t {
    Start = 0,
    Stop = 1,
    Restart = 2,
    SyncTriggers = 3,
};

// The apps in the tool's order, each with the listed resource group.
Result<std::vector<records::FunctionApp>> list_function_apps(std::string_view subscription,
                                                             std::string_view resource_group);

// The functions of one app, each named without its "app/" prefix.
Result<std::vector<records::FunctionDetail>> list_functions(std::string_view subscription,
                                                            std::string_view resource_group,
                                                            std::string_view app_name);

// The Application Insights component names: none for a resource group without a component;
// output that is not a list of names is a failed read ("parse: ...").
Result<std::vector<std::string>> list_app_insights_names(std::string_view subscription,
                                                         std::string_view resource_group);

// The newest (at most 50) failed requests of one function of one app over the last `days` days.
Result<std::vector<FunctionFailure>> query_function_failures(
    std::string_view subscription, std::string_view resource_group, std::string_view insights_name,
    std::string_view role_name, std::string_view operation_name, std::uint32_t days);

// Successful and failed request counts and the last request time per function of one app over
// the last `days` days, in ascending function-name order.
Result<std::vector<records::FunctionMetrics>> query_function_metrics(
    std::string_view subscription, std::string_view resource_group, std::string_view insights_name,
    std::string_view role_name, std::uint32_t days);

// The arguments after "az" that an action runs with, subscription included: what the
// confirmation shows is what runs. Start, stop and restart are az functionapp commands; a trigger
// sync posts the site's "syncfunctiontriggers" action through az rest. None for a value outside
// the four actions.
std::optional<std::vector<std::string>> functionapp_action_arguments(
    FunctionAppAction action, std::string_view subscription, std::string_view resource_group,
    std::string_view app_name);

Result<std::monostate> run_functionapp_action(FunctionAppAction action,
                                              std::string_view subscription,
                                              std::string_view resource_group,
                                              std::string_view app_name);

}  // namespace zolm::azure
