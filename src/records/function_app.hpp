#pragma once
// Function Apps of a profile's resource group, their functions and request figures, and the
// profile's cache of them ("functions_cache.json").

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/record_codec.hpp"

namespace zolm::records {

struct FunctionApp {
    std::string name;
    std::string state;
    std::string resource_group;
    std::string principal_id;  // empty when the app has no managed identity

    bool operator==(const FunctionApp&) const = default;
};

struct FunctionDetail {
    std::string name;
    std::string language;
    bool is_disabled = false;

    bool operator==(const FunctionDetail&) const = default;
};

struct FunctionMetrics {
    std::string function_name;
    std::int64_t success = 0;
    std::int64_t errors = 0;
    std::string last_run;

    bool operator==(const FunctionMetrics&) const = default;
};

struct FunctionsSnapshot {
    std::vector<FunctionApp> func_apps;
    // (Function App name, its records): JSON [[name, [...]], ...]; order and duplicates kept.
    std::vector<std::pair<std::string, std::vector<FunctionDetail>>> functions;
    std::optional<std::string> app_insights_name;
    std::vector<std::pair<std::string, std::vector<FunctionMetrics>>> metrics;
    std::uint64_t last_fetched = 0;  // Unix seconds; 0 means never
    // (Function App name, the first line of why its metrics could not be read) for each app the
    // last metrics fetch could not read, which `metrics` leaves out. Files written before it was
    // kept read as empty.
    std::vector<std::pair<std::string, std::string>> metrics_failed;

    bool operator==(const FunctionsSnapshot&) const = default;
};

template <>
struct RecordSchema<FunctionApp> {
    static constexpr std::string_view name = "FunctionApp";
    static constexpr auto fields = std::tuple{
        required("name", &FunctionApp::name),
        required("state", &FunctionApp::state),
        required("resource_group", &FunctionApp::resource_group),
        defaulted("principal_id", &FunctionApp::principal_id),
    };
};

template <>
struct RecordSchema<FunctionDetail> {
    static constexpr std::string_view name = "FunctionDetail";
    static constexpr auto fields = std::tuple{
        required("name", &FunctionDetail::name),
        required("language", &FunctionDetail::language),
        required("is_disabled", &FunctionDetail::is_disabled),
    };
};

template <>
struct RecordSchema<FunctionMetrics> {
    static constexpr std::string_view name = "FunctionMetrics";
    static constexpr auto fields = std::tuple{
        required("function_name", &FunctionMetrics::function_name),
        required("success", &FunctionMetrics::success),
        required("errors", &FunctionMetrics::errors),
        required("last_run", &FunctionMetrics::last_run),
    };
};

template <>
struct RecordSchema<FunctionsSnapshot> {
    static constexpr std::string_view name = "FunctionsSnapshot";
    static constexpr auto fields = std::tuple{
        defaulted("func_apps", &FunctionsSnapshot::func_apps),
        defaulted("functions", &FunctionsSnapshot::functions),
        optional("app_insights_name", &FunctionsSnapshot::app_insights_name),
        defaulted("metrics", &FunctionsSnapshot::metrics),
        defaulted("last_fetched", &FunctionsSnapshot::last_fetched),
        defaulted("metrics_failed", &FunctionsSnapshot::metrics_failed),
    };
};

FunctionsSnapshot load_functions_cache(std::string_view subscription,
                                       std::string_view resource_group, std::string_view app_name);
// Writes the cache; a file that is there but does not read as one is moved aside first.
void save_functions_cache(std::string_view subscription, std::string_view resource_group,
                          std::string_view app_name, const FunctionsSnapshot& snapshot);

}  // namespace zolm::records
