#pragma once
// Azure resources as az prints them, whole (not projected), for the fake az's answers: the fake
// applies each call's --query to them as az does, so a projection that names a field Azure does
// not return reads nothing here either.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace zolm::testing {

inline std::string site_id(const std::string& subscription, const std::string& resource_group,
                           const std::string& site) {
    return "/subscriptions/" + subscription + "/resourceGroups/" + resource_group +
           "/providers/Microsoft.Web/sites/" + site;
}

// A Function App of `az functionapp list` / `az webapp show`: with a system-assigned identity when
// `principal_id` is given, and its site configuration.
inline nlohmann::json function_app_site(const std::string& name, const std::string& state,
                                        std::optional<std::string> principal_id = std::nullopt,
                                        const std::string& subscription = "sub-1",
                                        const std::string& resource_group = "rg-1") {
    nlohmann::json identity = nullptr;
    if (principal_id) {
        identity = {{"principalId", *principal_id},
                    {"tenantId", "72f988bf-86f1-41af-91ab-2d7cd011db47"},
                    {"type", "SystemAssigned"},
                    {"userAssignedIdentities", nullptr}};
    }
    return {
        {"id", site_id(subscription, resource_group, name)},
        {"name", name},
        {"type", "Microsoft.Web/sites"},
        {"kind", "functionapp,linux"},
        {"location", "West Europe"},
        {"resourceGroup", resource_group},
        {"state", state},
        {"enabled", true},
        {"availabilityState", "Normal"},
        {"usageState", "Normal"},
        {"defaultHostName", name + ".azurewebsites.net"},
        {"hostNames", nlohmann::json::array({name + ".azurewebsites.net"})},
        {"httpsOnly", true},
        {"identity", std::move(identity)},
        {"serverFarmId", "/subscriptions/" + subscription + "/resourceGroups/" + resource_group +
                             "/providers/Microsoft.Web/serverfarms/asp-" + resource_group},
        {"siteConfig",
         {{"alwaysOn", false},
          {"appSettings", nullptr},
          {"ftpsState", "FtpsOnly"},
          {"linuxFxVersion", "DOTNET-ISOLATED|8.0"},
          {"minTlsVersion", "1.2"},
          {"numberOfWorkers", 1}}},
        {"tags", nlohmann::json::object()}};
}

// One function of `az functionapp function list`, named "{app}/{function}".
inline nlohmann::json function_envelope(const std::string& app, const std::string& function,
                                        const std::string& language, bool disabled,
                                        const std::string& subscription = "sub-1",
                                        const std::string& resource_group = "rg-1") {
    const auto app_id = site_id(subscription, resource_group, app);
    const auto host = "https://" + app + ".azurewebsites.net";
    return {{"id", app_id + "/functions/" + function},
            {"name", app + "/" + function},
            {"type", "Microsoft.Web/sites/functions"},
            {"location", "West Europe"},
            {"resourceGroup", resource_group},
            {"functionAppId", app_id},
            {"config",
             {{"bindings", nlohmann::json::array({{{"name", "req"},
                                                   {"type", "httpTrigger"},
                                                   {"direction", "IN"},
                                                   {"authLevel", "function"}}})}}},
            {"href", host + "/admin/functions/" + function},
            {"invokeUrlTemplate", host + "/api/" + function},
            {"isDisabled", disabled},
            {"language", language},
            {"scriptHref", host + "/admin/vfs/home/site/wwwroot/" + function},
            {"testData", nullptr}};
}

// One role assignment of `az role assignment list`, which adds the role's and the principal's
// names to what Azure returns.
inline nlohmann::json role_assignment(const std::string& principal_id, const std::string& role,
                                      const std::string& scope) {
    const std::string name =
        "b6c1e2a4-" + std::to_string(role.size()) + "e0-4d7f-9a31-2c5b8e7f1d09";
    return {
        {"canDelegate", nullptr},
        {"condition", nullptr},
        {"conditionVersion", nullptr},
        {"description", nullptr},
        {"id", scope + "/providers/Microsoft.Authorization/roleAssignments/" + name},
        {"name", name},
        {"principalId", principal_id},
        {"principalName", "c1f5a0d2-8e3b-4f6a-9d27-5b0e4c8a1f36"},
        {"principalType", "ServicePrincipal"},
        {"roleDefinitionId",
         "/providers/Microsoft.Authorization/roleDefinitions/ba92f5b4-2d11-453d-a403-e96b0029c9fe"},
        {"roleDefinitionName", role},
        {"scope", scope},
        {"type", "Microsoft.Authorization/roleAssignments"}};
}

// One key of `az appconfig kv list`.
inline nlohmann::json app_config_key_value(const std::string& key, const std::string& value) {
    return {{"contentType", ""},
            {"etag", "Qm9yZWFsaXM"},
            {"key", key},
            {"label", nullptr},
            {"lastModified", "2026-12-01T09:30:00+00:00"},
            {"locked", false},
            {"tags", nlohmann::json::object()},
            {"value", value}};
}

// A secret of `az keyvault secret show`.
inline nlohmann::json key_vault_secret(const std::string& vault, const std::string& name,
                                       const std::string& value) {
    return {{"attributes",
             {{"created", "2026-11-02T08:15:00+00:00"},
              {"enabled", true},
              {"expires", nullptr},
              {"recoveryLevel", "Recoverable+Purgeable"},
              {"updated", "2026-11-02T08:15:00+00:00"}}},
            {"contentType", nullptr},
            {"id", "https://" + vault + ".vault.azure.net/secrets/" + name +
                       "/6f0d2c4e8a1b4b7d9e3f5a2c1d0e8b7a"},
            {"kid", nullptr},
            {"managed", nullptr},
            {"name", name},
            {"tags", nlohmann::json::object()},
            {"value", value}};
}

// The answer of the per-function metrics query (`az monitor app-insights query`): its one table
// with the columns the query's summary names, and `rows` of [operation, successes, failures,
// newest request].
inline nlohmann::json insights_metrics_answer(const nlohmann::json& rows) {
    return {{"tables", nlohmann::json::array(
                           {{{"name", "PrimaryResult"},
                             {"columns", nlohmann::json::array({
                                             {{"name", "operation_Name"}, {"type", "string"}},
                                             {{"name", "success"}, {"type", "long"}},
                                             {{"name", "errors"}, {"type", "long"}},
                                             {{"name", "lastRun"}, {"type", "datetime"}},
                                         })},
                             {"rows", rows}}})}};
}

// The address of Cost Management's query at a resource group's scope.
inline std::string cost_query_url(const std::string& subscription,
                                  const std::string& resource_group) {
    return "https://management.azure.com/subscriptions/" + subscription + "/resourceGroups/" +
           resource_group + "/providers/Microsoft.CostManagement/query?api-version=2025-03-01";
}

// The answer of `az rest` to Cost Management's query for the pre-tax cost summed without grouping:
// a table whose columns Azure names, one row per currency ([amount, currency]), and the address
// of the next page or null.
inline nlohmann::json cost_query_answer(const nlohmann::json& rows,
                                        const nlohmann::json& next_link = nullptr,
                                        const std::string& subscription = "sub-1",
                                        const std::string& resource_group = "rg-1") {
    const std::string name = "9af9459d-441d-4055-9ed0-83d4c4a363fb";
    return {{"id", "subscriptions/" + subscription + "/resourcegroups/" + resource_group +
                       "/providers/Microsoft.CostManagement/query/" + name},
            {"name", name},
            {"type", "Microsoft.CostManagement/query"},
            {"location", nullptr},
            {"sku", nullptr},
            {"eTag", nullptr},
            {"properties",
             {{"nextLink", next_link},
              {"columns", nlohmann::json::array({{{"name", "PreTaxCost"}, {"type", "Number"}},
                                                 {{"name", "Currency"}, {"type", "String"}}})},
              {"rows", rows}}}};
}

// A rule answering the cost query of the group with `answer`.
inline nlohmann::json cost_query_rule(const nlohmann::json& answer,
                                      const std::string& subscription = "sub-1",
                                      const std::string& resource_group = "rg-1") {
    return {{"prefix", {"rest", "--method", "POST"}},
            {"flags", {{"--url", cost_query_url(subscription, resource_group)}}},
            {"stdout_json", answer}};
}

}  // namespace zolm::testing
