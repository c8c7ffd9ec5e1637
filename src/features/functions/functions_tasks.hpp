#pragma once
// The Functions panel's work with Azure and its cache file: discovery, metrics, a function's
// failures and the lifecycle actions. Each `az` run is a blocking job awaited in turn.

#include <cstdint>
#include <string>
#include <vector>

#include "features/functions/functions_state.hpp"
#include "records/az_config.hpp"
#include "ui/task.hpp"

namespace zolm::features {

// Lists the apps, then the functions of each, then the Application Insights component, and
// saves what it found (with the metrics shown now) to the profile's functions cache. A failed
// read keeps what was known so far and says why (`function_errors`, `insights_error`).
ui::Task load_function_apps_task(records::AzConfig config, FunctionsSignals s);

// One metrics query per app, in app order; apps whose query failed are left out of the metrics
// and kept with why in `metrics_failed`. Replaces both in one write each and saves the cache.
ui::Task fetch_function_metrics_task(records::AzConfig config,
                                     std::vector<records::FunctionApp> apps,
                                     std::string insights_name, std::uint32_t days,
                                     FunctionsSignals s);

// The latest failures of one function; the answer is written only while the drill-down still
// shows `request`.
ui::Task fetch_function_errors_task(records::AzConfig config, std::string insights_name,
                                    FunctionRef function, std::uint32_t days, std::uint64_t request,
                                    ui::Signal<ErrorDrill> drill);

// Runs a confirmed action, logs its outcome, and lists the apps again.
ui::Task function_app_action_task(records::AzConfig config, PendingAction pending,
                                  FunctionsSignals s);

}  // namespace zolm::features
