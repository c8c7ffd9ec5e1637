/*
 * Reads Function Apps, their functions and their Application Insights data through az, and runs
 * the actions on an app. The listings go through run_az_array, which insists on a JSON array, and
 * then copy the elements into records. The two queries first escape the names they put into the
 * Kusto text, then run it through run_insights_query, which returns the bare rows; the callers
 * read the cells by position, so query text and cell indexes must change together. Actions are
 * built as an argument list first and run from that same list. Errors are passed up as results,
 * and nothing is kept between calls.
 */
#include "services/azure/function_apps.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "services/azure/arm.hpp"
#include "services/azure/az_extension.hpp"
#include "services/azure/az_runner.hpp"
#include "services/azure/json_fields.hpp"

namespace zolm::azure {

namespace {

using nlohmann::json;

// The Microsoft.Web version of the site's ARM actions.
constexpr std::string_view kWebApiVersion = "2023-12-01";

// Stands for an answer whose shape holds no row list. A well-formed answer with an empty row list
// is a success with no rows.
constexpr std::string_view kNoRows = "No rows in response";

// The empty path reads the cell itself. A cell that is not text, such as a null or a number, gives
// an empty text.
std::string cell_text(const json& cell) {
    return json_text_at(cell, {});
}

// A null, text or fractional cell counts as 0, so one odd cell does not lose the row.
std::int64_t cell_count(const json& cell) {
    return json_int64_at(cell, {}).value_or(0);
}

// Listings are JSON arrays; anything else is as unreadable as broken JSON.
Result<json> as_array(Result<json> document) {
    // An error from az passes through unchanged, so only output that was parsed can get the
    // "expected a JSON array" message.
    if (!document) return document;
    if (!document->is_array()) {
        return Error{fmt::format("parse: expected a JSON array, found {}", document->type_name())};
    }
    return document;
}

Result<json> run_az_array(std::vector<std::string> arguments, std::string_view prefix) {
    return as_array(run_az_json(std::move(arguments), prefix, Stderr::Trimmed));
}

// A name inside a single-quoted Kusto string literal. A backslash or a quote gets a backslash in
// front, so the name can never close the literal and add query text of its own. Line breaks and
// other control characters have no place in an app or function name, and a raw one would break
// the literal, so such names are refused rather than passed.
std::optional<std::string> kusto_literal_content(std::string_view name) {
    std::string out;
    // Only a first guess at the size: each escape adds a byte, so "it's" grows from four bytes to
    // five as "it\'s".
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the "below 0x20"
        // test, which would refuse names with accented letters. The cast prevents that.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F) return std::nullopt;
        const auto rest = name.substr(i);
        // The line breaks outside ASCII, as UTF-8: next line (U+0085), line separator (U+2028) and
        // paragraph separator (U+2029). They span several bytes, so the single-byte test above
        // cannot see them.
        if (rest.starts_with("\xC2\x85") || rest.starts_with("\xE2\x80\xA8") ||
            rest.starts_with("\xE2\x80\xA9")) {
            return std::nullopt;
        }
        // Working byte by byte is correct for UTF-8, where the bytes of a multi-byte character are
        // all 0x80 or above and never equal a backslash or a quote.
        if (c == '\\' || c == '\'') out.push_back('\\');
        out.push_back(name[i]);
    }
    return out;
}

constexpr std::string_view kRefusedQueryName =
    "Refused to query Application Insights: a name holds a line break or another control "
    "character, which cannot be passed inside a query text.";

// The rows of the first table of an Application Insights answer.
Result<json> first_table_rows(const json& answer) {
    if (!answer.is_object()) return Error{std::string(kNoRows)};
    const auto tables = answer.find("tables");
    // The emptiness test must come before front(), which is undefined on an empty array.
    if (tables == answer.end() || !tables->is_array() || tables->empty()) {
        return Error{std::string(kNoRows)};
    }
    const json& table = tables->front();
    if (!table.is_object()) return Error{std::string(kNoRows)};
    const auto rows = table.find("rows");
    if (rows == table.end() || !rows->is_array()) return Error{std::string(kNoRows)};
    // Returns a copy, since the rows belong to the caller's answer.
    return *rows;
}

// The Application Insights commands come from an az extension: a failure that says it is
// missing ends with the line that adds it.
Result<json> run_insights_json(std::vector<std::string> arguments, std::string_view prefix) {
    auto document = run_az_json(std::move(arguments), prefix, Stderr::Trimmed);
    if (!document) return Error{with_extension_hint(document.error(), kAppInsightsExtension)};
    return document;
}

// The query runs over the last `days` days. az sends a time span of its own beside the query
// (its "--offset", one hour unless given), and the service applies both: the span must be as
// wide as the query's ago().
Result<json> run_insights_query(std::string_view subscription, std::string_view resource_group,
                                std::string_view insights_name, std::uint32_t days,
                                std::string query) {
    // Both the query text and the offset must be given the same number: for 7 days the callers
    // write "ago(7d)" and this adds "--offset 7d".
    auto answer = run_insights_json(
        {"monitor", "app-insights", "query", "--subscription", std::string(subscription), "--apps",
         std::string(insights_name), "--resource-group", std::string(resource_group),
         "--analytics-query", std::move(query), "--offset", fmt::format("{}d", days), "-o", "json"},
        "az app-insights query");
    if (!answer) return answer;
    return first_table_rows(answer.value());
}

}  // namespace

// The "--query" projection lifts identity.principalId to a flat member. An app without a managed
// identity has null there, which is read as an empty principal id.
Result<std::vector<records::FunctionApp>> list_function_apps(std::string_view subscription,
                                                             std::string_view resource_group) {
    auto document =
        run_az_array({"functionapp", "list", "--subscription", std::string(subscription),
                      "--resource-group", std::string(resource_group), "--query",
                      "[].{name:name,state:state,principalId:identity.principalId}", "-o", "json"},
                     "az functionapp list");
    if (!document) return Error{document.error()};
    std::vector<records::FunctionApp> apps;
    apps.reserve(document->size());
    for (const auto& element : document.value()) {
        // "Unknown" stands in only for a state that is missing or not text; an empty state text
        // stays empty.
        apps.push_back({
            .name = json_text_at(element, {"name"}),
            .state = json_text_at(element, {"state"}, "Unknown"),
            .resource_group = std::string(resource_group),
            .principal_id = json_text_at(element, {"principalId"}),
        });
    }
    return apps;
}

Result<std::vector<records::FunctionDetail>> list_functions(std::string_view subscription,
                                                            std::string_view resource_group,
                                                            std::string_view app_name) {
    auto document = run_az_array(
        {"functionapp", "function", "list", "--subscription", std::string(subscription),
         "--resource-group", std::string(resource_group), "--name", std::string(app_name),
         "--query", "[].{name:name,language:language,isDisabled:isDisabled}", "-o", "json"},
        "az functionapp function list");
    if (!document) return Error{document.error()};
    std::vector<records::FunctionDetail> functions;
    functions.reserve(document->size());
    for (const auto& element : document.value()) {
        // The listing names each function "{app}/{function}".
        std::string name = json_text_at(element, {"name"});
        // "shop/Import" becomes "Import"; a name without a slash is kept as it is.
        if (const auto slash = name.rfind('/'); slash != std::string::npos) {
            name.erase(0, slash + 1);
        }
        // Only a literal true marks a function as disabled, so a missing or null "isDisabled"
        // counts as enabled.
        functions.push_back({
            .name = std::move(name),
            .language = json_text_at(element, {"language"}),
            .is_disabled = json_true_at(element, {"isDisabled"}),
        });
    }
    return functions;
}

Result<std::vector<std::string>> list_app_insights_names(std::string_view subscription,
                                                         std::string_view resource_group) {
    // No component is named in the command, so the answer covers the whole resource group and
    // "[].name" reduces it to a list of texts.
    auto document = as_array(
        run_insights_json({"monitor", "app-insights", "component", "show", "--subscription",
                           std::string(subscription), "--resource-group",
                           std::string(resource_group), "--query", "[].name", "-o", "json"},
                          "az monitor app-insights"));
    if (!document) return Error{document.error()};
    // An empty list is a resource group without a component; a name that is not text means the
    // answer is not the list of names, and reading it as "no component" would hide the failure.
    std::vector<std::string> names;
    names.reserve(document->size());
    for (const auto& element : document.value()) {
        if (!element.is_string()) {
            return Error{
                fmt::format("parse: expected a component name, found {}", element.type_name())};
        }
        names.push_back(element.get<std::string>());
    }
    return names;
}

Result<std::vector<FunctionFailure>> query_function_failures(
    std::string_view subscription, std::string_view resource_group, std::string_view insights_name,
    std::string_view role_name, std::string_view operation_name, std::uint32_t days) {
    const auto role = kusto_literal_content(role_name);
    const auto operation = kusto_literal_content(operation_name);
    // Both names are checked before az is started, so a refused name costs no query.
    if (!role || !operation) return Error{std::string(kRefusedQueryName)};
    // The "project" clause fixes the column order that the loop below relies on: timestamp,
    // operation name, result code and custom dimensions are cells 0 to 3. tostring() makes the
    // dimensions text, which cell_text needs, as it gives an empty text for an object.
    auto rows = run_insights_query(
        subscription, resource_group, insights_name, days,
        fmt::format("requests | where timestamp > ago({}d) | where cloud_RoleName == '{}' | where "
                    "success == false | where operation_Name == '{}' | project timestamp, "
                    "operation_Name, resultCode, tostring(customDimensions) | order by timestamp "
                    "desc | take 50",
                    days, *role, *operation));
    if (!rows) return Error{rows.error()};
    std::vector<FunctionFailure> failures;
    for (const auto& row : rows.value()) {
        // The size test guards the four indexed reads below; a shorter row is passed over and the
        // rest are still read.
        if (!row.is_array() || row.size() < 4) continue;
        failures.push_back(
            {cell_text(row[0]), cell_text(row[1]), cell_text(row[2]), cell_text(row[3])});
        // Holds the limit of 50 here as well as in the query's "take 50". Rows passed over above
        // do not count towards it.
        if (failures.size() == 50) break;
    }
    return failures;
}

// A function without requests in the period forms no group in "summarize", so it is absent from
// the result and not listed with zeros.
Result<std::vector<records::FunctionMetrics>> query_function_metrics(
    std::string_view subscription, std::string_view resource_group, std::string_view insights_name,
    std::string_view role_name, std::uint32_t days) {
    const auto role = kusto_literal_content(role_name);
    if (!role) return Error{std::string(kRefusedQueryName)};
    // "summarize" puts its "by" column first although the text names it last. The cells are
    // therefore operation_Name, success, errors and lastRun, in that order.
    auto rows = run_insights_query(
        subscription, resource_group, insights_name, days,
        fmt::format("requests | where timestamp > ago({}d) | where cloud_RoleName == '{}' | "
                    "summarize success=countif(success==true), errors=countif(success==false), "
                    "lastRun=max(timestamp) by operation_Name | order by operation_Name asc",
                    days, *role));
    if (!rows) return Error{rows.error()};
    std::vector<records::FunctionMetrics> metrics;
    for (const auto& row : rows.value()) {
        // A row without a text name cannot be tied to a function and is dropped, while unreadable
        // counts in a named row become 0.
        if (!row.is_array() || row.size() < 4 || !row[0].is_string()) continue;
        metrics.push_back({
            .function_name = row[0].get<std::string>(),
            .success = cell_count(row[1]),
            .errors = cell_count(row[2]),
            .last_run = cell_text(row[3]),
        });
    }
    return metrics;
}

std::optional<std::vector<std::string>> functionapp_action_arguments(
    FunctionAppAction action, std::string_view subscription, std::string_view resource_group,
    std::string_view app_name) {
    // Start, stop and restart differ only in the verb, so they share one list. The captures are
    // references, which is fine because the lambda is used only within this call.
    const auto app_command = [&](const char* verb) {
        return std::vector<std::string>{"functionapp",      verb,
                                        "--subscription",   std::string(subscription),
                                        "--resource-group", std::string(resource_group),
                                        "--name",           std::string(app_name)};
    };
    // Without a default label, compilers can warn when a new action has no case. A value outside
    // the enumeration, made by a cast, reaches the nullopt below.
    switch (action) {
        case FunctionAppAction::Start:
            return app_command("start");
        case FunctionAppAction::Stop:
            return app_command("stop");
        case FunctionAppAction::Restart:
            return app_command("restart");
        case FunctionAppAction::SyncTriggers:
            // az has no command for it: the site's ARM action, posted through az rest.
            return std::vector<std::string>{
                "rest", "--method", "POST", "--url",
                std::string(kArmEndpoint) + site_path(subscription, resource_group, app_name) +
                    "/syncfunctiontriggers?api-version=" + std::string(kWebApiVersion)};
    }
    return std::nullopt;
}

// Takes its arguments from functionapp_action_arguments and adds none of its own. Success carries
// no value: the text az prints is dropped.
Result<std::monostate> run_functionapp_action(FunctionAppAction action,
                                              std::string_view subscription,
                                              std::string_view resource_group,
                                              std::string_view app_name) {
    auto arguments = functionapp_action_arguments(action, subscription, resource_group, app_name);
    if (!arguments) {
        // The cast is needed because a scoped enum does not turn into a number by itself; a value
        // of 7 is reported as "unknown Function App action 7".
        return Error{fmt::format("unknown Function App action {}", static_cast<int>(action))};
    }
    // The label must be built before the arguments are moved away below. A restart gives
    // "functionapp restart"; the trigger sync has its own label because its first two arguments
    // would read "rest --method".
    const std::string what = action == FunctionAppAction::SyncTriggers
                                 ? std::string("az rest syncfunctiontriggers")
                                 : fmt::format("{} {}", (*arguments)[0], (*arguments)[1]);
    auto done = run_az_text(std::move(*arguments), what, Stderr::Trimmed);
    if (!done) return Error{done.error()};
    return std::monostate{};
}

}  // namespace zolm::azure
