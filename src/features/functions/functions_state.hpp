#pragma once
// The Functions panel's state as plain values: its signals, the look-ups of an app's functions
// and metrics, the run summary, the age labels and the open failure drill-down.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/function_app.hpp"
#include "services/azure/function_apps.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

// (Function App name, its functions) and (Function App name, its metrics), in app order.
using AppFunctions = std::vector<std::pair<std::string, std::vector<records::FunctionDetail>>>;
using AppMetrics = std::vector<std::pair<std::string, std::vector<records::FunctionMetrics>>>;

// (Function App name, the first line of why its metrics query failed), in app order.
using MetricsFailures = std::vector<std::pair<std::string, std::string>>;

// (Function App name, function name).
using FunctionRef = std::pair<std::string, std::string>;

// The failure drill-down of one function. Every opening gets a new `request`; a fetch writes its
// answer only while the drill-down still shows its own request, so a late answer for another
// function (or an earlier opening) is dropped.
struct ErrorDrill {
    std::optional<FunctionRef> open;
    std::uint64_t request = 0;
    bool loading = false;
    std::vector<azure::FunctionFailure> rows;
    std::optional<std::string> error;  // the failure query failed

    bool operator==(const ErrorDrill&) const = default;
};

// An action waiting for confirmation.
struct PendingAction {
    std::string app;
    azure::FunctionAppAction action = azure::FunctionAppAction::Start;

    bool operator==(const PendingAction&) const = default;
};

struct FunctionsSignals {
    ui::Signal<std::vector<records::FunctionApp>> func_apps;
    ui::Signal<AppFunctions> functions;
    ui::Signal<std::map<std::string, std::string>>
        function_errors;  // app -> why its listing failed
    ui::Signal<AppMetrics> metrics;
    ui::Signal<MetricsFailures> metrics_failed;  // the apps the last metrics fetch could not read
    ui::Signal<std::optional<std::string>> app_insights_name;
    ui::Signal<std::optional<std::string>> insights_error;  // the component could not be read
    ui::Signal<bool> loading;
    ui::Signal<std::optional<std::string>> error;
    ui::Signal<bool> metrics_loading;
    ui::Signal<std::uint32_t> metrics_days;
    ui::Signal<ErrorDrill> drill;
    ui::Signal<std::optional<PendingAction>> pending_action;
    ui::Signal<bool> action_running;
    ui::Signal<std::optional<std::string>> action_error;

    bool operator==(const FunctionsSignals&) const = default;
};

// The first entry of `app`, compared byte for byte; empty without one.
const std::vector<records::FunctionDetail>& functions_of(const AppFunctions& list,
                                                         std::string_view app);
const std::vector<records::FunctionMetrics>& metrics_of(const AppMetrics& list,
                                                        std::string_view app);

// "Metrics could not be read for a, b: {why}", the apps grouped by their reason, one group after
// another with "; "; empty when every app was read.
std::string metrics_failed_line(const MetricsFailures& failed);

struct MetricsSummary {
    std::int64_t success = 0;
    std::int64_t errors = 0;
    std::int64_t total = 0;

    bool operator==(const MetricsSummary&) const = default;
};

MetricsSummary summarize_metrics(const std::vector<records::FunctionMetrics>& metrics);

// The success rate with one decimal and "%" ("90.0%"); "N/A" when nothing ran.
std::string success_rate_label(const MetricsSummary& summary);

// The age of a time stamp in whole minutes below an hour ("0m ago" under one, and for a time ahead
// of `now_utc_secs`), then "{}h ago" below a day, else "{}d ago"; "—" for an empty text. A text that is no RFC 3339
// time shows as it is, cut to 19 bytes when it has 20 or more (and whole when the cut would
// split a character).
std::string relative_age(std::string_view text, std::int64_t now_utc_secs);
std::string relative_age(std::string_view text);

// The label of an action on its button, in the dialog and in the activity log.
std::string_view action_label(azure::FunctionAppAction action);

// The range choices of the metrics bar: (days, label).
inline constexpr std::pair<std::uint32_t, std::string_view> kMetricsRanges[] = {
    {1, "Last 24h"}, {7, "Last 7 days"}, {30, "Last 30 days"}, {90, "Last 90 days"}};

}  // namespace zolm::features
