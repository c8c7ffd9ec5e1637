#include "screens/check_all.hpp"

#include <memory>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/clock.hpp"
#include "records/activity_log.hpp"
#include "records/chain_health.hpp"
#include "services/chain_poll.hpp"
#include "session/chain_counts.hpp"
#include "session/chain_runs.hpp"
#include "ui/task.hpp"

namespace zolm::screens {

namespace {

using records::ActivityLevel;
using services::ChainPollResult;

// What one check works from, copied at the click so that later changes of the session's state
// (a new discovery, another run depth) do not reach a check under way; the session's signals are
// where it writes.
struct CheckRun {
    session::ProfileSession session;
    std::vector<records::ChainDetail> chains;
    std::uint32_t depth = 0;
};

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
        session::write_chain_reads(run.session, label, std::move(sweep.runs), sweep.runs_read_at,
                                   complete);
    }
    if (complete || !sweep.queue_counts.empty()) {
        session::write_chain_counts(run.session, label, sweep.queue_counts, complete,
                                    unix_seconds_now());
    }
}

// A chain's history sample, written on the blocking pool; a failed write changes nothing here.
auto write_history(const CheckRun& run, const std::string& label, records::HealthPoint point) {
    return ui::blocking([folder = run.session.profile_dir, label, point] {
        records::append_history_point(folder, label, point);
    });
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
    // Whether some chain's queues went unread because the profile has no namespace at all.
    bool queues_without_namespace = false;

    for (std::size_t index = 0; index < n; ++index) {
        const records::ChainDetail& chain = run->chains[index];
        // Read per chain: the namespace lookup may finish while the check runs. Without any
        // namespace the queues cannot be read, and that is no failure of this check: the chain's
        // health comes from its runs alone (no dead letters counted).
        const auto source = services::queue_source(
            run->session.config.sb_namespace, run->session.found_namespace.peek(),
            run->session.no_namespace_found.peek(), !chain.queues.empty());
        const std::string& namespace_name = source.namespace_name;
        const bool skip_queues = source.skip;
        queues_without_namespace = queues_without_namespace || skip_queues;

        auto job = ui::blocking([run, index, namespace_name, skip_queues] {
            const auto& chain = run->chains[index];
            const auto& config = run->session.config;
            return services::run_poll_sweep(
                config.subscription, config.resource_group, config.app_name, namespace_name,
                services::step_workflow_names(chain.steps),
                skip_queues ? std::vector<std::string>{} : chain.queues, run->depth);
        });
        auto outcome = co_await job;
        ChainPollResult sweep = outcome.ok() ? std::move(outcome).value() : fallback_sweep();
        const bool complete = outcome.ok() && services::sweep_complete(sweep);

        write_reads(*run, chain.label, sweep, complete);
        if (!sweep.errors.empty()) {
            step_errors.emplace_back(chain.label, fmt::format("{}", fmt::join(sweep.errors, "\n")));
        }

        if (complete) {
            // The sample is in the file before the next chain starts, so a check cut short (the
            // screen left, the window closed) keeps every finished chain's; the last-checked time
            // moves only then, since the screen reloads the history when it moves.
            const std::uint64_t now = unix_seconds_now();
            run->session.chain_health.assign(chain.label, sweep.health);
            auto write =
                write_history(*run, chain.label, records::make_health_point(now, sweep.health));
            co_await write;
            run->session.last_checked.update(
                [&](session::LastCheckedMap& all) { all.insert_or_assign(chain.label, now); });
        }

        run->session.check_progress.set({index + 1, n});

        if (sweep.failure) {
            records::log_activity(
                ActivityLevel::Warn, "Check all stopped early",
                fmt::format("{} after {} of {} chain(s)",
                            services::poll_error_label(sweep.failure->error_class), index + 1, n),
                std::string(services::poll_error_explanation(*sweep.failure)));
            break;
        }
    }
    run->session.check_running.set(false);
    const std::string no_namespace_note =
        queues_without_namespace ? std::string(services::kQueuesNotReadNote) : std::string();
    if (step_errors.empty()) {
        records::log_activity(ActivityLevel::Ok, "Check all completed",
                              fmt::format("{} chain(s)", n), no_namespace_note);
    } else {
        std::string detail = completed_with_errors_detail(step_errors);
        if (!no_namespace_note.empty()) detail += "\n\n" + no_namespace_note;
        records::log_activity(
            ActivityLevel::Warn, "Check all completed with errors",
            fmt::format("{} of {} chain(s) had per-step errors", step_errors.size(), n), detail);
    }
}

}  // namespace

void start_check_all(const session::ProfileSession& session) {
    // The button is disabled while a check runs; a second click that gets through anyway must
    // not start a second sweep over the same chains.
    if (session.check_running.peek()) return;

    auto run = std::make_shared<CheckRun>();
    run->session = session;
    run->chains = session.chains.peek();
    run->depth = session.run_depth.peek();

    const std::size_t n = run->chains.size();
    session.check_running.set(true);
    session.check_progress.set({0, n});
    records::log_activity(ActivityLevel::Info, "Check all started",
                          fmt::format("{} chain(s), depth {}", n, run->depth), "");

    ui::spawn(
        [run = std::shared_ptr<const CheckRun>(std::move(run))] { return check_all_task(run); });
}

}  // namespace zolm::screens
