/*
 * Coroutines that run the Azure calls and hand their results to the view's signals. The two loads
 * run one blocking job each, store a value or an error, then end the loading state. The log tail
 * takes lines from a child process through a bounded channel and checks its generation after each
 * wait, since a Stop or a newer tail may have come in between.
 */
#include "features/observability/observability_tasks.hpp"

#include <mutex>
#include <utility>

#include "features/common/job_outcome.hpp"
#include "features/observability/observability_state.hpp"
#include "services/azure/az_runner.hpp"
#include "services/azure/function_apps.hpp"
#include "ui/channel.hpp"

namespace zolm::features {

ui::Task load_observability_apps_task(std::string subscription, std::string resource_group,
                                      ui::Signal<std::vector<records::FunctionApp>> apps,
                                      ui::Signal<std::optional<std::string>> apps_error,
                                      ui::Signal<bool> apps_loading) {
    auto job = ui::blocking([subscription, resource_group] {
        return azure::list_function_apps(subscription, resource_group);
    });
    auto done = co_await job;
    auto listed = job_outcome(std::move(done));
    if (listed) {
        apps.set(std::move(listed).value());
    } else {
        apps_error.set(listed.error());
    }
    // Cleared last: the panel looks at the list and the error only once loading is false, so
    // clearing it earlier could show the empty note.
    apps_loading.set(false);
}

ui::Task load_month_cost_task(std::string subscription, std::string resource_group,
                              ui::Signal<bool> cost_loading, ui::Signal<MonthCost> month_cost) {
    auto job = ui::blocking([subscription, resource_group] {
        return azure::month_to_date_cost(subscription, resource_group);
    });
    auto done = co_await job;
    auto cost = job_outcome(std::move(done));
    if (cost) {
        month_cost.set(cost.value());
    } else {
        // The error text shares the variant with the cost, so either result replaces the loading
        // note.
        month_cost.set(cost.error());
    }
    cost_loading.set(false);
}

ui::Task log_tail_task(std::string app, std::string subscription, std::string resource_group,
                       TailSignals signals, std::uint64_t mine, std::shared_ptr<TailChild> slot) {
    const auto current = [&] { return signals.generation.peek() == mine; };
    if (!current()) co_return;  // stopped before it began

    // Lines beyond what the pane keeps are dropped before they reach the UI thread.
    ui::Channel<std::string> lines(kTailKeptLines);
    // The channel carries lines only, so how the stream ended travels beside it in this box.
    struct EndBox {
        std::mutex mutex;
        services::StreamEnd end;
    };
    // Shared with the end callback, which keeps the box alive even if this coroutine has already
    // returned.
    auto end_box = std::make_shared<EndBox>();
    std::string start_error;
    auto child = services::StreamingChild::start(
        azure::az_command_async({"webapp", "log", "tail", "--name", app, "--resource-group",
                                 resource_group, "--subscription", subscription}),
        [lines](std::string line) { lines.push(std::move(line)); },
        [lines, end_box](services::StreamEnd end) {
            {
                std::lock_guard lock(end_box->mutex);
                end_box->end = std::move(end);
            }
            // Closed only after the end is stored, because the loop below stops on the close and
            // then reads the box.
            lines.close();
        },
        &start_error);
    if (!child) {
        signals.tail_error.set("Failed to start log tail: " + start_error);
        signals.tailing_app.set(std::nullopt);
        co_return;
    }
    // From here on the view can kill the child through the slot, even while this task waits for
    // lines.
    slot->child = std::move(child);

    for (;;) {
        auto next = lines.next();
        auto batch = co_await next;
        // A newer generation already killed this child; what it still printed is dropped.
        if (!current()) co_return;
        if (!batch.items.empty()) {
            signals.log_lines.update([&](std::deque<std::string>& kept) {
                keep_newest_lines(kept, std::move(batch.items));
            });
        }
        // Tested after the items are taken, so lines that arrive together with the close are still
        // shown.
        if (batch.closed) break;
    }
    // Reached only while this generation is current, so the slot cannot hold a newer tail's child.
    slot->child.reset();
    std::optional<std::string> failure;
    {
        std::lock_guard lock(end_box->mutex);
        failure = tail_failure_text(end_box->end);
    }
    if (failure) signals.tail_error.set(std::move(*failure));
    signals.tailing_app.set(std::nullopt);
}

}  // namespace zolm::features
