#pragma once
// The Home tab's run-log console: the actions of the failed run a row click chose, read in a
// blocking job.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/az_config.hpp"
#include "services/azure/workflows.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

using ConsoleRun = std::pair<std::string, std::string>;  // (workflow, run)

struct HomeConsoleSignals {
    ui::Signal<std::optional<ConsoleRun>> run;
    ui::Signal<std::vector<azure::RunAction>> actions;
    ui::Signal<bool> loading;
    ui::Signal<std::optional<std::string>> error;

    bool operator==(const HomeConsoleSignals&) const = default;
};

// A row click: closes the console when it shows this run, else opens it and reads the actions.
void open_run_log(const records::AzConfig& config, const HomeConsoleSignals& console,
                  const ConsoleRun& run);
void close_run_log(const HomeConsoleSignals& console);

}  // namespace zolm::features
