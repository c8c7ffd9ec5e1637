#pragma once
// The Home tab's work off the UI thread: the background chain poll (scheduler, sweep, clock), the
// overview load of the indicator tiles, the run-log read and the profile's cache files. Each Azure
// read and each file read is a blocking job; the tasks write the results into the panel's signals.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "features/home/home_state.hpp"
#include "records/chain_health.hpp"
#include "records/function_app.hpp"
#include "records/resource_health.hpp"
#include "services/azure/azure_resource_health.hpp"
#include "services/azure/workflows.hpp"
#include "session/profile_session.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

// The present and the time zone, for the poll's schedule and the labels; tests give their own.
using HomeClockSource = HomeClock (*)();

struct HomePollSignals {
    ui::Signal<std::uint64_t> last_sweep_at;  // end of the last sweep; 0 = none yet
    ui::Signal<bool> sweep_running;
    ui::Signal<bool> polling_enabled;
    ui::Signal<std::uint64_t> poll_interval_secs;
    ui::Signal<bool> interval_user_set;
    ui::Signal<std::size_t> poll_error_count;          // failed reads of the last sweep
    ui::Signal<std::vector<std::string>> poll_errors;  // up to five distinct texts
    ui::Signal<std::uint8_t> poll_error_class;         // services::PollErrorClass, or 255
    ui::Signal<double> sweep_duration_secs;
    ui::Signal<std::uint64_t> poll_backoff_secs;
    ui::Signal<std::uint64_t> clock_tick;  // moves every 15 seconds
    // The activity log has been told that the profile's queues are not read (it has no Service
    // Bus namespace): said once.
    ui::Signal<bool> no_namespace_noted;

    bool operator==(const HomePollSignals&) const = default;
};

struct HomeOverviewSignals {
    ui::Signal<bool> loading;
    // (unhealthy resources, resources) and when they were read.
    ui::Signal<std::optional<std::pair<std::size_t, std::size_t>>> unhealthy_resources;
    ui::Signal<std::uint64_t> resource_health_at;
    ui::Signal<std::optional<PartialCount>> config_drift_count;
    ui::Signal<std::optional<PartialCount>> rbac_gap_count;
    ui::Signal<std::optional<azure::MonthToDateCost>> month_cost;
    // What the last load could not read, one line each.
    ui::Signal<std::vector<std::string>> errors;

    bool operator==(const HomeOverviewSignals&) const = default;
};

using ConsoleRun = std::pair<std::string, std::string>;  // (workflow, run)

struct HomeConsoleSignals {
    ui::Signal<std::optional<ConsoleRun>> run;
    ui::Signal<std::vector<azure::RunAction>> actions;
    ui::Signal<bool> loading;
    ui::Signal<std::optional<std::string>> error;

    bool operator==(const HomeConsoleSignals&) const = default;
};

// The profile's files the page shows, as read at one moment.
struct HomeFiles {
    records::HealthSnapshot health_cache;
    records::HistorySnapshot history;
    records::FunctionsSnapshot functions;
    records::ResourceHealthSnapshot resource_health;
    std::uint64_t replaced_stamp = 0;  // records::files_replaced() before the read

    bool operator==(const HomeFiles&) const = default;
};

struct HomeFilesSignals {
    ui::Signal<std::optional<HomeFiles>> files;  // none until the first read is in

    bool operator==(const HomeFilesSignals&) const = default;
};

// Starts a sweep of every chain unless one is running. Returns at once.
void start_home_sweep(const session::ProfileSession& session, const HomePollSignals& poll,
                      HomeClockSource clock);
// The scheduler (a pass every 2 seconds, the first at once) and the 15-second clock, for the
// component's life.
void start_home_poll_tasks(const session::ProfileSession& session, const HomePollSignals& poll,
                           HomeClockSource clock);

// Starts the overview load unless one is running.
void start_overview_load(const records::AzConfig& config, const HomeOverviewSignals& overview);

// A row click: closes the console when it shows this run, else opens it and reads the actions.
void open_run_log(const records::AzConfig& config, const HomeConsoleSignals& console,
                  const ConsoleRun& run);
void close_run_log(const HomeConsoleSignals& console);

// Reads the files at once, then again within a second of this process replacing a file, for the
// component's life.
void watch_home_files(const std::string& profile_dir, const records::AzConfig& config,
                      const HomeFilesSignals& files);

// "Sign in again": starts the sign-in, clears the sweep's errors, then loads and sweeps again.
void sign_in_again(const session::ProfileSession& session, const HomePollSignals& poll,
                   const HomeOverviewSignals& overview, HomeClockSource clock);

}  // namespace zolm::features
