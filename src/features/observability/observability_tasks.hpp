#pragma once
// The observability view's work: the app list, the cost and the log tail.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "records/function_app.hpp"
#include "services/azure/cost_management.hpp"
#include "services/child_process.hpp"
#include "ui/reactive.hpp"
#include "ui/task.hpp"

namespace zolm::features {

using MonthCost = std::variant<std::monostate, azure::MonthToDateCost, std::string>;

struct TailSignals {
    ui::Signal<std::optional<std::string>> tailing_app;
    ui::Signal<std::deque<std::string>> log_lines;
    ui::Signal<std::optional<std::string>> tail_error;
    // Moved on by every start and Stop; only the tail of the current generation writes.
    ui::Signal<std::uint64_t> generation;
};

// The child of the current tail, kept by the view so that Stop, a newer tail and the view's end
// kill it (with its whole process group) at once, not at its next line.
struct TailChild {
    std::unique_ptr<services::StreamingChild> child;
};

ui::Task load_observability_apps_task(std::string subscription, std::string resource_group,
                                      ui::Signal<std::vector<records::FunctionApp>> apps,
                                      ui::Signal<std::optional<std::string>> apps_error,
                                      ui::Signal<bool> apps_loading);

ui::Task load_month_cost_task(std::string subscription, std::string resource_group,
                              ui::Signal<bool> cost_loading, ui::Signal<MonthCost> month_cost);

// Streams `az webapp log tail` of the app into the signals while `generation` is `mine`.
ui::Task log_tail_task(std::string app, std::string subscription, std::string resource_group,
                       TailSignals signals, std::uint64_t mine, std::shared_ptr<TailChild> slot);

}  // namespace zolm::features
