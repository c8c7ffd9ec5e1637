#include "screens/check_all.hpp"

#include <chrono>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "records/activity_log.hpp"
#include "records/chain_health.hpp"
#include "services/azure/service_bus_admin.hpp"
#include "services/azure/workflows.hpp"
#include "ui/task.hpp"

namespace zolm::screens {

namespace {

using records::ActivityLevel;
using services::ChainPollResult;
using services::PollErrorClass;

constexpr std::string_view kNoNamespace =
    "Service Bus namespace not configured for this profile and not discovered yet";

// What one check works from, copied at the click so that later changes of the screen's state
// (a new discovery, another run depth) do not reach a check under way.
struct CheckRun {
    std::vector<records::ChainDetail> chains;
    std::string subscription;
    std::string resource_group;
    std::string app_name;
    std::string sb_namespace;
    std::string profile_dir;
    std::uint32_t depth = 0;
    ui::Signal<std::optional<std::string>> found_namespace;
    ui::Signal<RunsByChain> runs_by_chain;
    ui::Signal<QueueCountsByChain> queue_counts_by_chain;
    ui::Signal<ChainHealthMap> chain_health;
    ui::Signal<LastCheckedMap> last_checked;
    ui::Signal<CheckProgress> check_progress;
    ui::Signal<bool> check_running;
};

std::uint64_t unix_seconds_now() {
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

// The sweep of a job that threw: nothing read, one error.
ChainPollResult fallback_sweep() {
    ChainPollResult sweep;
    sweep.errors.push_back("spawn_blocking panic");
    return sweep;
}

// The maps are changed in place: the UI thread is the only writer and reader, so no reader can
// see half a change, and a check of many chains does not copy every other chain's runs per chain.
// Other writers' entries (the chain views, the home poll) are kept as they are at this moment.
void write_reads(const CheckRun& run, const std::string& label, ChainPollResult& sweep,
                 bool complete) {
    if (complete || !sweep.runs.empty()) {
        run.runs_by_chain.update([&](RunsByChain& all) {
            auto& entry = all[label];
            // A partial check keeps the lists of the workflows it did not read.
            if (complete) entry.clear();
            for (auto& [workflow, runs] : sweep.runs)
                entry.insert_or_assign(workflow, std::move(runs));
        });
    }
    if (complete || !sweep.queue_counts.empty()) {
        run.queue_counts_by_chain.update([&](QueueCountsByChain& all) {
            auto& entry = all[label];
            if (complete) entry.clear();
            for (const auto& [queue, tally] : sweep.queue_counts)
                entry.insert_or_assign(queue, std::pair{tally.active, tally.dead_letter});
        });
    }
}

std::string completed_with_errors_detail(
    const std::vector<std::pair<std::string, std::string>>& step_errors) {
    std::string detail;
    for (const auto& [label, errors] : step_errors) {
        if (!detail.empty()) detail += "\n\n";
        detail += fmt::format("• {}\n{}", label, errors);
    }
    detail += "\n\nThese chains keep the health figures of their previous check.";
    return detail;
}

ui::Task check_all_task(std::shared_ptr<const CheckRun> run) {
    const std::size_t n = run->chains.size();
    // (chain label, its error texts one per line)
    std::vector<std::pair<std::string, std::string>> step_errors;

    for (std::size_t index = 0; index < n; ++index) {
        const records::ChainDetail& chain = run->chains[index];
        // Read per chain: the namespace lookup may finish while the check runs.
        std::string namespace_name = run->sb_namespace;
        if (namespace_name.empty()) namespace_name = run->found_namespace.peek().value_or("");

        auto job = ui::blocking([run, index, namespace_name] {
            const auto& chain = run->chains[index];
            return run_poll_sweep(run->subscription, run->resource_group, run->app_name,
                                  namespace_name, services::step_workflow_names(chain.steps),
                                  chain.queues, run->depth);
        });
        auto outcome = co_await job;
        ChainPollResult sweep = outcome.ok() ? std::move(outcome).value() : fallback_sweep();
        const bool complete = outcome.ok() && sweep_complete(sweep);

        write_reads(*run, chain.label, sweep, complete);
        if (!sweep.errors.empty()) {
            step_errors.emplace_back(chain.label, fmt::format("{}", fmt::join(sweep.errors, "\n")));
        }

        if (complete) {
            const records::HealthPoint point =
                records::make_health_point(unix_seconds_now(), sweep.health);
            auto append = ui::blocking([folder = run->profile_dir, label = chain.label, point] {
                records::append_history_point(folder, label, point);
            });
            co_await append;  // a failed write changes nothing here

            run->chain_health.update(
                [&](ChainHealthMap& all) { all.insert_or_assign(chain.label, sweep.health); });
            run->last_checked.update([&](LastCheckedMap& all) {
                all.insert_or_assign(chain.label, unix_seconds_now());
            });
        }

        run->check_progress.set({index + 1, n});

        if (sweep.error_class) {
            records::log_activity(
                ActivityLevel::Warn, "Check all stopped early",
                fmt::format("{} after {} of {} chain(s)",
                            services::poll_error_label(*sweep.error_class), index + 1, n),
                std::string(services::poll_error_explanation(*sweep.error_class)));
            break;
        }
    }

    run->check_running.set(false);
    if (step_errors.empty()) {
        records::log_activity(ActivityLevel::Ok, "Check all completed",
                              fmt::format("{} chain(s)", n), "");
    } else {
        records::log_activity(
            ActivityLevel::Warn, "Check all completed with errors",
            fmt::format("{} of {} chain(s) had per-step errors", step_errors.size(), n),
            completed_with_errors_detail(step_errors));
    }
}

}  // namespace

bool sweep_complete(const ChainPollResult& sweep) {
    return sweep.errors.empty() && !sweep.error_class;
}

ChainPollResult run_poll_sweep(std::string_view subscription, std::string_view resource_group,
                               std::string_view app_name, std::string_view namespace_name,
                               const std::vector<std::string>& workflows,
                               const std::vector<std::string>& queues, std::uint32_t depth) {
    ChainPollResult sweep;
    for (const auto& workflow : workflows) {
        auto runs =
            azure::list_workflow_runs(subscription, resource_group, app_name, workflow, depth);
        if (runs) {
            sweep.runs.insert_or_assign(workflow, std::move(runs).value());
            continue;
        }
        sweep.errors.push_back(fmt::format("list_runs {}: {}", workflow, runs.error()));
        if (auto error_class = services::classify_poll_error(runs.error())) {
            sweep.error_class = error_class;
            break;
        }
    }

    // More calls while Azure throttles would only prolong it.
    if (sweep.error_class != PollErrorClass::Throttled) {
        for (const auto& queue : queues) {
            if (namespace_name.empty()) {
                // Without counts the dead letters are unknown, not zero.
                sweep.errors.push_back(fmt::format("check_queue {}: {}", queue, kNoNamespace));
                continue;
            }
            auto counts =
                azure::get_queue_counts(subscription, namespace_name, resource_group, queue);
            if (counts) {
                sweep.queue_counts.insert_or_assign(
                    queue, services::QueueTally{counts->active, counts->dead_letter});
                continue;
            }
            sweep.errors.push_back(fmt::format("check_queue {}: {}", queue, counts.error()));
            if (auto error_class = services::classify_poll_error(counts.error())) {
                if (!sweep.error_class) sweep.error_class = error_class;  // the earlier one wins
                break;
            }
        }
    }

    // Each queue once, also when the chain names it twice.
    std::int64_t dead_letters = 0;
    for (const auto& [queue, tally] : sweep.queue_counts)
        dead_letters += tally.dead_letter;
    sweep.health = services::chain_health_from_runs(sweep.runs, dead_letters);
    return sweep;
}

void start_check_all(const CheckAllContext& context) {
    // The button is disabled while a check runs; a second click that gets through anyway must
    // not start a second sweep over the same chains.
    if (context.check_running.peek()) return;

    auto run = std::make_shared<CheckRun>();
    run->chains = context.chains.peek();
    run->subscription = context.config.subscription;
    run->resource_group = context.config.resource_group;
    run->app_name = context.config.app_name;
    run->sb_namespace = context.config.sb_namespace;
    run->profile_dir = context.profile_dir;
    run->depth = context.run_depth.peek();
    run->found_namespace = context.found_namespace;
    run->runs_by_chain = context.runs_by_chain;
    run->queue_counts_by_chain = context.queue_counts_by_chain;
    run->chain_health = context.chain_health;
    run->last_checked = context.last_checked;
    run->check_progress = context.check_progress;
    run->check_running = context.check_running;

    const std::size_t n = run->chains.size();
    context.check_running.set(true);
    context.check_progress.set({0, n});
    records::log_activity(ActivityLevel::Info, "Check all started",
                          fmt::format("{} chain(s), depth {}", n, run->depth), "");

    ui::spawn(
        [run = std::shared_ptr<const CheckRun>(std::move(run))] { return check_all_task(run); });
}

}  // namespace zolm::screens
