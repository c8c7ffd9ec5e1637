// The chain detail view's work: its checks, the auto-check loop and the loading of a run's
// actions. Everything here runs on the UI thread; the Azure reads run as blocking jobs.

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "base/clock.hpp"
#include "features/chain_detail/chain_detail_signals.hpp"
#include "records/chain_health.hpp"
#include "services/azure/workflows.hpp"
#include "services/chain_poll.hpp"
#include "session/chain_counts.hpp"
#include "session/chain_runs.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

// Write what a check read into the session's entries of this chain and into the view. A failed
// read keeps the figures an earlier read gave its workflow or queue, and its failure is shown
// next to them. (Health, history and the last-checked time follow only from a complete check.)
void write_runs(const DetailState& state, const services::ChainPollResult& read) {
    const bool complete = services::sweep_complete(read);
    if (complete || !read.runs.empty()) {
        const auto& label = state.chain.label;
        session::write_chain_reads(state.session, label, read.runs, read.runs_read_at, complete);
        state.workflow_runs.set(state.session.runs_by_chain.peek().at(label));
    }
    state.run_errors.set(read.workflow_errors);
}

void write_counts(const DetailState& state, const services::ChainPollResult& read) {
    const bool complete = services::sweep_complete(read);
    if (complete || !read.queue_counts.empty()) {
        const auto& label = state.chain.label;
        session::write_chain_counts(state.session, label, read.queue_counts, complete,
                                    unix_seconds_now());
        state.queue_counts.set(state.session.queue_counts_by_chain.peek().at(label));
    }
    state.queue_errors.set(read.queue_errors);
}

// A failure Azure gave a class (throttling, an expired session...) says what to do about it;
// each failed read shows on its own row.
void show_failure_class(const DetailState& state, const services::ChainPollResult& sweep) {
    if (sweep.failure) {
        state.check_error.set(fmt::format("Some reads failed ({}): {}",
                                          services::poll_error_label(sweep.failure->error_class),
                                          services::poll_error_explanation(*sweep.failure)));
    } else {
        state.check_error.set(std::nullopt);
    }
}

ui::Task check_task(DetailRef state) {
    do {
        state->control->again = false;
        const auto& s = state->session;
        // The runs first, shown as soon as they are in: queue reads can be slow. No failure stops
        // the check: every workflow and every queue is tried, and each failure shows on its row.
        auto runs_job = ui::blocking([config = s.config,
                                      workflows = services::step_workflow_names(state->chain.steps),
                                      depth = s.run_depth.peek()] {
            return services::run_poll_sweep(config.subscription, config.resource_group,
                                            config.app_name, "", workflows, {}, depth,
                                            services::ClassedFailure::GoesOn);
        });
        auto runs_outcome = co_await runs_job;
        if (!runs_outcome.ok()) {
            // Nothing was read: every figure stays as it was.
            state->check_error.set("The check failed: " + runs_outcome.failure());
            continue;
        }
        auto sweep = std::move(runs_outcome).value();
        write_runs(*state, sweep);

        services::ChainPollResult queue_reads;
        // Looked at afresh for every check: the namespace look-up may answer meanwhile.
        const auto source =
            services::queue_source(s.config.sb_namespace, s.found_namespace.peek(),
                                   s.no_namespace_found.peek(), !state->chain.queues.empty());
        if (!source.skip && !state->chain.queues.empty()) {
            auto counts_job = ui::blocking([config = s.config, queues = state->chain.queues,
                                            namespace_name = source.namespace_name] {
                return services::run_poll_sweep(config.subscription, config.resource_group,
                                                config.app_name, namespace_name, {}, queues, 0,
                                                services::ClassedFailure::GoesOn);
            });
            auto counts_outcome = co_await counts_job;
            if (!counts_outcome.ok()) {
                state->check_error.set("The check failed: " + counts_outcome.failure());
                continue;
            }
            queue_reads = std::move(counts_outcome).value();
        }
        write_counts(*state, queue_reads);
        services::add_queue_reads(sweep, std::move(queue_reads));
        show_failure_class(*state, sweep);
        // As "⚡ Check all" does: figures from partial reads would look fresh but are not.
        if (!services::sweep_complete(sweep)) continue;

        const std::string& label = state->chain.label;
        const std::uint64_t now = unix_seconds_now();
        s.chain_health.assign(label, sweep.health);
        // The main screen reloads the history when the last-checked time moves: the point must
        // be in the file by then.
        auto write = ui::blocking(
            [folder = s.profile_dir, label, point = records::make_health_point(now, sweep.health)] {
                records::append_history_point(folder, label, point);
            });
        co_await write;
        s.last_checked.update(
            [&](session::LastCheckedMap& all) { all.insert_or_assign(label, now); });
    } while (state->control->again);
    state->checking.set(false);
}

ui::Task auto_loop(DetailRef state, std::uint64_t generation, std::uint64_t interval_secs) {
    const auto interval = std::chrono::seconds(std::max<std::uint64_t>(interval_secs, 1));
    while (true) {
        co_await ui::sleep(interval);
        if (state->control->auto_generation != generation || !state->auto_check.peek()) co_return;
        request_check(*state, CheckCause::Auto);
    }
}

ui::Task load_actions_task(DetailRef state, std::string workflow, std::string run_name) {
    const auto& config = state->session.config;
    auto job = ui::blocking([config, workflow, run_name] {
        return azure::list_run_actions(config.subscription, config.resource_group, config.app_name,
                                       workflow, run_name);
    });
    auto outcome = co_await job;
    if (outcome.ok() && outcome.value().ok()) {
        state->run_actions.update([&](RunActionsMap& all) {
            all.insert_or_assign(std::pair{workflow, run_name}, std::move(outcome.value()).value());
        });
    }
    state->actions_loading.set(std::nullopt);
}

}  // namespace

void request_check(const DetailState& state, CheckCause cause) {
    if (state.checking.peek()) {
        if (cause == CheckCause::Trigger) state.control->again = true;
        return;
    }
    state.checking.set(true);
    state.check_requests.update([](std::uint64_t& n) { ++n; });
}

void run_requested_checks(const DetailRef& state) {
    const std::uint64_t requests = state->check_requests.get();
    if (requests == state->control->started) return;
    state->control->started = requests;
    ui::spawn([state] { return check_task(state); });
}

void start_auto_loop(const DetailRef& state, std::uint64_t interval_secs) {
    const std::uint64_t generation = ++state->control->auto_generation;
    ui::spawn(
        [state, generation, interval_secs] { return auto_loop(state, generation, interval_secs); });
}

void stop_auto_loop(const DetailState& state) {
    ++state.control->auto_generation;
}

void load_run_actions(const DetailRef& state, const std::string& workflow,
                      const std::string& run_name) {
    const std::pair key{workflow, run_name};
    if (run_name.empty() || state->run_actions.peek().contains(key)) return;
    // A load of this run under way already answers for this click too.
    if (state->actions_loading.peek() == key) return;
    state->actions_loading.set(key);
    ui::spawn([state, workflow, run_name] { return load_actions_task(state, workflow, run_name); });
}

}  // namespace zolm::features
