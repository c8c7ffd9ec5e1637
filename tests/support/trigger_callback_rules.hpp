#pragma once
// The fake az's answers that give a workflow's HTTP trigger its callback address, for the tests of
// the trigger panel: the listing of the workflow's triggers ("manual"), then the look-up of that
// trigger's callback address, in the Logic App la-orders of rg-int.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "fake_az.hpp"
#include "records/az_config.hpp"

namespace zolm::testing {

inline constexpr const char* kTriggerSubscription = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
inline const std::string kTriggerWorkflows =
    "https://management.azure.com/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/"
    "resourceGroups/rg-int/providers/Microsoft.Web/sites/la-orders/hostruntime/runtime/webhooks/"
    "workflow/api/management/workflows/";

// The Logic App the rules answer for.
inline records::AzConfig trigger_app_config() {
    records::AzConfig config;
    config.subscription = kTriggerSubscription;
    config.resource_group = "rg-int";
    config.app_name = "la-orders";
    return config;
}

// The workflow's trigger is "manual", and its callback address `url`; the listing answers after
// `delay_ms`.
inline nlohmann::json trigger_callback_rules(const std::string& workflow, const std::string& url,
                                             int delay_ms = 0) {
    const std::vector<std::string> list = {
        "rest",
        "--method",
        "GET",
        "--url",
        kTriggerWorkflows + workflow + "/triggers?api-version=2024-04-01",
        "--output",
        "json"};
    const std::vector<std::string> callback = {
        "rest",
        "--method",
        "POST",
        "--url",
        kTriggerWorkflows + workflow + "/triggers/manual/listCallbackUrl?api-version=2024-04-01",
        "--output",
        "json"};
    auto first = answer(list, R"({"value":[{"name":"manual"}]})");
    auto second = answer(callback, nlohmann::json{{"value", url}}.dump());
    if (delay_ms > 0) first["delay_ms"] = delay_ms;
    return nlohmann::json::array({first, second});
}

}  // namespace zolm::testing
