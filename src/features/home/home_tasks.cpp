#include "features/home/home_tasks.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/clock.hpp"
#include "base/text.hpp"
#include "features/common/app_setting_checks.hpp"
#include "records/activity_log.hpp"
#include "records/document_file.hpp"
#include "services/azure/app_settings.hpp"
#include "services/azure/function_apps.hpp"
#include "services/azure/role_assignments.hpp"
#include "services/azure/signin.hpp"
#include "services/chain_poll.hpp"
#include "services/run_digest.hpp"
#include "ui/job_pool.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

using namespace std::chrono_literals;
using records::ActivityLevel;
using services::ChainPollResult;

std::uint64_t unix_now(HomeClockSource clock) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(clock().now, 0));
}

// Reads in flight at once during a sweep.
constexpr std::size_t kReadsInFlight = 2;
// Chains whose results a sweep writes in one turn of the UI loop.
constexpr std::size_t kChainsWrittenPerTurn = 200;

constexpr std::string_view kNamespaceNotKnown =
    "Queue counts not read: the Service Bus namespace is not known yet (its look-up is still "
    "running, or failed), so chains with queues keep their last health.";

// ---- the sweep -----------------------------------------------------------------------------

// What one sweep works from, copied when it starts: a new discovery does not reach a sweep under
// way; the session's maps are where it writes.
struct SweepRun {
    session::ProfileSession session;
    HomePollSignals poll;
    HomeClockSource clock = nullptr;
    session::ChainList chains;
    SweepPlan plan;
    std::string namespace_name;
    // The profile has no Service Bus namespace at all: its queues are not read, and that is no
    // failure.
    bool no_namespace = false;
    // Workflows whose runs the session holds from a deeper read (a chain check, "⚡ Check all"),
    // with that depth: read as deep again, so the figures and runs shown for them never shrink.
    std::map<std::string, std::uint32_t> deeper;
};

// The workflows held with more runs than the sweep reads, with the most runs held of each.
std::map<std::string, std::uint32_t> deeper_reads(const session::RunsByChain& held) {
    std::map<std::string, std::uint32_t> deeper;
    for (const auto& [label, workflows] : held) {
        for (const auto& [workflow, runs] : workflows) {
            if (runs.size() <= kHomeRunDepth) continue;
            auto& depth = deeper[workflow];
            depth = std::max(depth, static_cast<std::uint32_t>(runs.size()));
        }
    }
    return deeper;
}

using ReadJob = std::function<ChainPollResult()>;

// Folds what one chunk of reads brought into the sweep's maps and its tally.
void fold_reads(std::vector<ui::JobResult<ChainPollResult>>& outcomes, SweepTally& tally,
                services::RunsMap& runs, services::TallyMap& counts) {
    for (auto& outcome : outcomes) {
        if (!outcome.ok()) {
            tally.note("");
            continue;
        }
        auto& read = outcome.value();
        // Classed by Azure's answer alone: a workflow's or queue's name may say anything.
        for (auto& text : read.errors)
            tally.note(std::move(text), read.error_class);
        for (auto& [name, list] : read.runs)
            runs.insert_or_assign(name, std::move(list));
        for (auto& [name, queue_tally] : read.queue_counts)
            counts.insert_or_assign(name, queue_tally);
    }
}

bool holds_all(const auto& map, const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string& name) { return map.contains(name); });
}

// Every chain's share of the reads, worked out off the UI thread: its health and figures, and
// whether all of its reads were made.
struct ChainWrites {
    std::vector<std::pair<std::string, ChainPollResult>> results;
    std::vector<bool> complete;
    // A complete chain's digest: its entry will hold exactly the runs read.
    std::vector<std::optional<services::WorkflowDigests>> digests;
};

ChainWrites chain_writes(const SweepRun& run, const services::RunsMap& runs,
                         const services::TallyMap& counts) {
    ChainWrites writes;
    writes.results.reserve(run.chains.size());
    writes.complete.reserve(run.chains.size());
    writes.digests.reserve(run.chains.size());
    for (const auto& chain : run.chains) {
        const auto names = services::step_workflow_names(chain.steps);
        auto result = services::chain_health_for(names, chain.queues, runs, counts);
        const bool complete =
            holds_all(runs, names) && (run.no_namespace || holds_all(counts, chain.queues));
        // A workflow without runs has no entry; a partial write still needs it, to drop the
        // runs held from before.
        if (complete) {
            std::erase_if(result.runs, [](const auto& entry) { return entry.second.empty(); });
        }
        writes.results.emplace_back(chain.label, std::move(result));
        writes.complete.push_back(complete);
    }
    // In a pass of their own, so they lie together in memory and not scattered among the runs:
    // the overview walks every digest when it shows a sweep.
    for (std::size_t i = 0; i < writes.results.size(); ++i) {
        writes.digests.push_back(writes.complete[i] ? std::optional(services::digest_workflows(
                                                          writes.results[i].second.runs))
                                                    : std::nullopt);
    }
    return writes;
}

// The shares of chains [first, last) go into the session's maps, one update per map. A chain whose reads were all
// made keeps its new health and check time; one with a read missing merges what was read into its
// runs and counts and keeps the health it had: figures from part of its reads would look fresh and
// could show unread dead letters as none.
// The runs they replace are freed on the blocking pool: tens of thousands of them, written by
// other threads, would take the UI thread longer to free than a frame lasts.
void write_chains(const session::ProfileSession& s, ChainWrites& writes, std::size_t first,
                  std::size_t last, std::uint64_t now) {
    auto& results = writes.results;
    const auto& complete = writes.complete;
    // What the writes replace, freed on the pool.
    struct Replaced {
        std::vector<session::RunsByChain::mapped_type> runs;
        std::vector<services::WorkflowDigests> digests;
    };
    auto replaced = std::make_shared<Replaced>();
    s.runs_by_chain.update([&](session::RunsByChain& all) {
        for (std::size_t i = first; i < last; ++i) {
            auto& entry = all[results[i].first];
            auto& read = results[i].second.runs;
            if (complete[i]) {
                replaced->runs.push_back(std::exchange(entry, std::move(read)));
                continue;
            }
            services::merge_sweep_runs(entry, std::move(read), false);
        }
    });
    s.run_digests.update([&](session::RunDigestsByChain& all) {
        const auto& runs = s.runs_by_chain.peek();
        for (std::size_t i = first; i < last; ++i) {
            const auto& label = results[i].first;
            auto digest = writes.digests[i] ? std::move(*writes.digests[i])
                                            : services::digest_workflows(runs.at(label));
            replaced->digests.push_back(std::exchange(all[label], std::move(digest)));
        }
    });
    ui::run_on_pool([replaced]() mutable { replaced.reset(); });
    s.queue_counts_by_chain.update([&](session::QueueCountsByChain& all) {
        for (std::size_t i = first; i < last; ++i) {
            auto& entry = all[results[i].first];
            if (complete[i]) entry.clear();
            for (const auto& [queue, tally] : results[i].second.queue_counts)
                entry.insert_or_assign(queue, std::pair{tally.active, tally.dead_letter});
        }
    });
    s.chain_health.update([&](session::ChainHealthMap& all) {
        for (std::size_t i = first; i < last; ++i) {
            if (complete[i]) all.insert_or_assign(results[i].first, results[i].second.health);
        }
    });
    s.last_checked.update([&](session::LastCheckedMap& all) {
        for (std::size_t i = first; i < last; ++i) {
            if (complete[i]) all.insert_or_assign(results[i].first, now);
        }
    });
}

ui::Task home_sweep_task(std::shared_ptr<const SweepRun> run) {
    const auto started = std::chrono::steady_clock::now();
    const auto& config = run->session.config;
    SweepTally tally;
    services::RunsMap runs;
    services::TallyMap counts;

    // The runs of every workflow, then the counts of every queue, each `kReadsInFlight` at a
    // time; a chunk in which a failure got a class is the last of its phase.
    std::vector<ReadJob> phases[2];
    for (const auto& workflow : run->plan.workflows) {
        const auto deeper = run->deeper.find(workflow);
        const std::uint32_t depth = deeper == run->deeper.end() ? kHomeRunDepth : deeper->second;
        phases[0].push_back([run, workflow, depth] {
            const auto& c = run->session.config;
            return services::run_poll_sweep(c.subscription, c.resource_group, c.app_name, "",
                                            {workflow}, {}, depth);
        });
    }
    for (const auto& queue : run->plan.queues) {
        phases[1].push_back([run, queue] {
            const auto& c = run->session.config;
            return services::run_poll_sweep(c.subscription, c.resource_group, c.app_name,
                                            run->namespace_name, {}, {queue}, 0);
        });
    }
    for (auto& jobs : phases) {
        // More calls while Azure throttles would only prolong it; without a namespace there is
        // nothing to read the queues from.
        if (&jobs == &phases[1] && tally.error_class == services::PollErrorClass::Throttled) break;
        if (&jobs == &phases[1] && run->namespace_name.empty()) {
            // Not known yet, or the look-up failed: the chains with queues keep their last health,
            // and the notices say why.
            if (!run->no_namespace && !jobs.empty()) tally.note(std::string(kNamespaceNotKnown));
            break;
        }
        for (std::size_t first = 0; first < jobs.size(); first += kReadsInFlight) {
            const std::size_t last = std::min(first + kReadsInFlight, jobs.size());
            auto reads =
                ui::blocking_all(std::vector<ReadJob>(jobs.begin() + first, jobs.begin() + last));
            auto outcomes = co_await reads;
            fold_reads(outcomes, tally, runs, counts);
            if (tally.error_class) break;
        }
    }

    auto shares_job =
        ui::blocking([run, runs = std::make_shared<const services::RunsMap>(std::move(runs)),
                      counts = std::make_shared<const services::TallyMap>(std::move(counts))] {
            return chain_writes(*run, *runs, *counts);
        });
    auto shares = co_await shares_job;
    if (shares.ok()) {
        // A slice of chains a turn: a thousand chains moved in and shown at once would hold the
        // window up for more than a frame.
        const std::size_t total = shares.value().results.size();
        const std::uint64_t now = unix_now(run->clock);
        for (std::size_t first = 0; first < total; first += kChainsWrittenPerTurn) {
            if (first != 0) co_await ui::next_turn();
            write_chains(run->session, shares.value(), first,
                         std::min(first + kChainsWrittenPerTurn, total), now);
        }
    } else {
        tally.note(shares.failure());
    }

    const auto& poll = run->poll;
    if (run->no_namespace && !run->plan.queues.empty() && !poll.no_namespace_noted.peek()) {
        poll.no_namespace_noted.set(true);
        records::log_activity(ActivityLevel::Info, "Home poll without queues",
                              fmt::format("{}/{}", config.resource_group, config.app_name),
                              std::string(services::kQueuesNotReadNote));
    }
    if (tally.count != 0) {
        records::log_activity(ActivityLevel::Error, "Home poll read errors",
                              fmt::format("{} error(s)", tally.count),
                              fmt::format("{}", fmt::join(tally.texts, "\n")));
    }
    poll.poll_error_count.set(tally.count);
    poll.poll_errors.set(tally.texts);
    poll.poll_error_class.set(services::poll_error_byte(tally.error_class));
    poll.sweep_duration_secs.set(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    poll.last_sweep_at.set(unix_now(run->clock));

    const std::uint64_t interval = poll.poll_interval_secs.peek();
    const std::uint64_t old_backoff = poll.poll_backoff_secs.peek();
    const std::uint64_t backoff = next_backoff(tally.error_class, interval, old_backoff);
    poll.poll_backoff_secs.set(backoff);
    if (tally.error_class) {
        auto entry = poll_class_entry(*tally.error_class, backoff + interval);
        records::log_activity(entry.level, std::move(entry.action),
                              fmt::format("{}/{}", config.resource_group, config.app_name),
                              std::move(entry.detail));
    }
    poll.sweep_running.set(false);
}

// ---- the overview load ---------------------------------------------------------------------

// The first line of a failure, for the error line under the notices.
std::string failure_line(std::string_view what, std::string_view text) {
    return fmt::format("{}: {}", what, home_error_first_line(text));
}

ui::Task home_overview_load_task(records::AzConfig config, HomeOverviewSignals overview) {
    std::vector<std::string> errors;
    const std::string store(trim(config.app_config_store));

    auto health_job = ui::blocking([config] {
        return azure::list_resource_health(config.subscription, config.resource_group);
    });
    auto health = co_await health_job;
    if (health.ok() && health.value().ok()) {
        const auto& rows = health.value().value();
        overview.unhealthy_resources.set(std::pair{unhealthy_resource_count(rows), rows.size()});
        overview.resource_health_at.set(unix_seconds_now());
    } else {
        errors.push_back(failure_line("Resource health",
                                      health.ok() ? health.value().error() : health.failure()));
    }

    auto apps_job = ui::blocking(
        [config] { return azure::list_function_apps(config.subscription, config.resource_group); });
    auto apps = co_await apps_job;
    if (!apps.ok() || !apps.value().ok()) {
        // Without the list neither figure is known: they keep what they showed.
        errors.push_back(failure_line("Function Apps (config drift, RBAC gaps)",
                                      apps.ok() ? apps.value().error() : apps.failure()));
    } else {
        const std::vector<records::FunctionApp> list = apps.value().value();

        std::optional<azure::SettingMap> values;
        if (!store.empty()) {
            auto values_job = ui::blocking([config, store] {
                return azure::list_app_config_values(config.subscription, store);
            });
            auto read = co_await values_job;
            if (read.ok() && read.value().ok()) {
                values = std::move(read.value()).value();
            } else {
                errors.push_back(failure_line("App Configuration",
                                              read.ok() ? read.value().error() : read.failure()));
            }
        }

        PartialCount drift{0, list.size(), 0};
        for (const auto& app : list) {
            auto drift_job = app_setting_checks_job(config.subscription, config.resource_group,
                                                    app.name, values);
            const AppSettingChecks app_checks =
                app_setting_checks_outcome(app.name, co_await drift_job);
            // Unread settings are not "no settings": every expected key would count as drift.
            if (!app_checks.read_error) {
                for (const auto& check : app_checks.checks)
                    drift.count += is_setting_drift(check.status) ? 1 : 0;
            } else {
                ++drift.left_out;
                errors.push_back(
                    failure_line(fmt::format("Settings of {}", app.name), *app_checks.read_error));
            }
        }
        overview.config_drift_count.set(drift);

        PartialCount gaps;
        for (const auto& app : list) {
            if (app.principal_id.empty()) continue;
            ++gaps.reads;
            auto roles_job =
                ui::blocking([subscription = config.subscription, principal = app.principal_id] {
                    return azure::list_role_assignments(subscription, principal);
                });
            auto roles = co_await roles_job;
            if (!roles.ok() || !roles.value().ok()) {
                // Unread roles are not "no roles": the identity is left out of the count, and
                // named.
                ++gaps.left_out;
                errors.push_back(
                    failure_line(fmt::format("Roles of {}", app.name),
                                 roles.ok() ? roles.value().error() : roles.failure()));
            } else if (roles.value().value().empty()) {
                ++gaps.count;
            }
        }
        overview.rbac_gap_count.set(gaps);
        if (drift.left_out != 0) {
            errors.push_back(fmt::format(
                "Config drift leaves out {} Function App(s) whose settings could not be read.",
                drift.left_out));
        }
        if (gaps.left_out != 0) {
            errors.push_back(
                fmt::format("RBAC gaps leave out {} identity(ies) whose roles could not be read.",
                            gaps.left_out));
        }
    }

    auto cost_job = ui::blocking(
        [config] { return azure::month_to_date_cost(config.subscription, config.resource_group); });
    auto cost = co_await cost_job;
    if (cost.ok() && cost.value().ok()) {
        overview.month_cost.set(cost.value().value());
    } else {
        errors.push_back(failure_line("Cost", cost.ok() ? cost.value().error() : cost.failure()));
    }

    overview.errors.set(std::move(errors));
    overview.loading.set(false);
}

// ---- the run log ---------------------------------------------------------------------------

ui::Task home_run_actions_task(records::AzConfig config, HomeConsoleSignals console,
                               ConsoleRun selected) {
    auto job = ui::blocking([config, selected] {
        return azure::list_run_actions(config.subscription, config.resource_group, config.app_name,
                                       selected.first, selected.second);
    });
    auto result = co_await job;
    // A late answer for a run no longer shown is dropped: it must not appear under another run.
    if (console.run.peek() != std::optional<ConsoleRun>(selected)) co_return;
    if (!result.ok()) {
        console.error.set(result.failure());
    } else if (!result.value().ok()) {
        console.error.set(result.value().error());
    } else {
        console.actions.set(std::move(result.value()).value());
    }
    console.loading.set(false);
}

// ---- the files -----------------------------------------------------------------------------

// One read of the files, when this process has replaced one since the last (or there was none).
ui::Task home_files_watch(std::string folder, records::AzConfig config, HomeFilesSignals files) {
    for (;;) {
        const auto& current = files.files.peek();
        if (!current || current->replaced_stamp != records::files_replaced()) {
            auto job = ui::blocking([folder, config] {
                HomeFiles read;
                read.replaced_stamp = records::files_replaced();
                read.health_cache = records::load_health_cache(folder);
                read.history = records::load_history(folder);
                read.functions = records::load_functions_cache(
                    config.subscription, config.resource_group, config.app_name);
                read.resource_health = records::load_resource_health_cache(
                    config.subscription, config.resource_group, config.app_name);
                return read;
            });
            auto result = co_await job;
            files.files.set(result.ok() ? std::move(result).value() : HomeFiles{});
        }
        co_await ui::sleep(1s);
    }
}

}  // namespace

void start_home_sweep(const session::ProfileSession& session, const HomePollSignals& poll,
                      HomeClockSource clock) {
    // Nothing to sweep before the chains are known; an empty sweep would put off the first one.
    if (poll.sweep_running.peek() || session.chains.peek().empty()) return;
    auto run = std::make_shared<SweepRun>();
    run->session = session;
    run->poll = poll;
    run->clock = clock;
    run->chains = session.chains.peek();
    run->plan = sweep_plan(run->chains);
    run->namespace_name = session.config.sb_namespace;
    if (run->namespace_name.empty())
        run->namespace_name = session.found_namespace.peek().value_or("");
    run->no_namespace = run->namespace_name.empty() && session.no_namespace_found.peek();
    run->deeper = deeper_reads(session.runs_by_chain.peek());
    poll.sweep_running.set(true);
    ui::spawn(
        [run = std::shared_ptr<const SweepRun>(std::move(run))] { return home_sweep_task(run); });
}

void start_home_poll_tasks(const session::ProfileSession& session, const HomePollSignals& poll,
                           HomeClockSource clock) {
    ui::spawn([session, poll, clock]() -> ui::Task {
        for (;;) {
            if (poll.polling_enabled.peek() && !poll.sweep_running.peek() &&
                !session.chains.peek().empty() &&
                sweep_due(unix_now(clock), poll.last_sweep_at.peek(),
                          poll.poll_interval_secs.peek(), poll.poll_backoff_secs.peek())) {
                start_home_sweep(session, poll, clock);
            }
            co_await ui::sleep(2s);
        }
    });
    ui::spawn([poll]() -> ui::Task {
        for (;;) {
            co_await ui::sleep(15s);
            poll.clock_tick.set(poll.clock_tick.peek() + 1);
        }
    });
}

void start_overview_load(const records::AzConfig& config, const HomeOverviewSignals& overview) {
    // One load at a time: a second one would only race the first over the same figures.
    if (overview.loading.peek()) return;
    overview.loading.set(true);
    overview.errors.set({});
    ui::spawn([config, overview] { return home_overview_load_task(config, overview); });
}

void open_run_log(const records::AzConfig& config, const HomeConsoleSignals& console,
                  const ConsoleRun& run) {
    if (console.run.peek() == std::optional<ConsoleRun>(run)) {
        close_run_log(console);
        return;
    }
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

void watch_home_files(const std::string& profile_dir, const records::AzConfig& config,
                      const HomeFilesSignals& files) {
    ui::spawn(
        [profile_dir, config, files] { return home_files_watch(profile_dir, config, files); });
}

void sign_in_again(const session::ProfileSession& session, const HomePollSignals& poll,
                   const HomeOverviewSignals& overview, HomeClockSource clock) {
    const std::string tenant(trim(session.config.tenant));
    ui::spawn([tenant]() -> ui::Task {
        // Returns once the sign-in runs; a failure to start shows at the next sweep.
        auto job = ui::blocking([tenant] {
            return azure::az_login(tenant.empty() ? std::nullopt
                                                  : std::optional<std::string_view>(tenant));
        });
        co_await job;
    });
    poll.poll_error_class.set(services::kNoPollErrorClass);
    poll.poll_errors.set({});
    start_overview_load(session.config, overview);
    start_home_sweep(session, poll, clock);
}

}  // namespace zolm::features
