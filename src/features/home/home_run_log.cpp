/*
 * Shows one run's actions in a console: opening stores the run in the signals and spawns a
 * coroutine, which awaits a blocking job and writes back the actions or the error. Both sides
 * share the run signal, which decides whether an answer still belongs on screen.
 */
#include "features/home/home_run_log.hpp"

#include <optional>
#include <utility>

#include "features/common/job_outcome.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

ui::Task home_run_actions_task(records::AzConfig config, HomeConsoleSignals console,
                               ConsoleRun selected) {
    // Config and run are captured by value, so the job holds no reference into the caller.
    auto job = ui::blocking([config, selected] {
        return azure::list_run_actions(config.subscription, config.resource_group, config.app_name,
                                       selected.first, selected.second);
    });
    auto result = job_outcome(co_await job);
    // A late answer for a run no longer shown is dropped: it must not appear under another run.
    if (console.run.peek() != std::optional<ConsoleRun>(selected)) co_return;
    if (result) {
        console.actions.set(std::move(result).value());
    } else {
        console.error.set(result.error());
    }
    console.loading.set(false);
}

}  // namespace

void open_run_log(const records::AzConfig& config, const HomeConsoleSignals& console,
                  const ConsoleRun& run) {
    if (console.run.peek() == std::optional<ConsoleRun>(run)) {
        close_run_log(console);
        return;
    }
    // Set before the task is spawned, since the task compares its answer with this signal. The old
    // actions and error are cleared so they don't show under the new run.
    console.run.set(run);
    console.actions.set({});
    console.error.set(std::nullopt);
    console.loading.set(true);
    ui::spawn([config, console, run] { return home_run_actions_task(config, console, run); });
}

void close_run_log(const HomeConsoleSignals& console) {
    console.run.set(std::nullopt);
    console.actions.set({});
    console.error.set(std::nullopt);
    // No run is waiting for its actions any more.
    console.loading.set(false);
}

}  // namespace zolm::features
