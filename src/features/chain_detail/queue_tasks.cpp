/*
 * Runs the queue panel's work as coroutines that hand slow calls to blocking jobs and write the
 * outcome into the panel's signals. A peek, a maintenance run and a send each find the namespace,
 * then the connection string, store that string for later jobs, and only then talk to Service Bus;
 * composing just renders a template into the send box. The tasks clear the busy flags but never
 * raise them, so whoever starts a job must do that first. A generation counter shared by all
 * copies of the signals tells a running peek that its result is no longer wanted.
 */
#include "features/chain_detail/queue_tasks.hpp"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "features/chain_detail/message_template_render.hpp"
#include "features/common/job_outcome.hpp"
#include "records/activity_log.hpp"
#include "services/azure/dead_letter_requeue.hpp"
#include "services/azure/service_bus_admin.hpp"
#include "services/azure/service_bus_rest.hpp"
#include "ui/task.hpp"

namespace zolm::features {

namespace {

using records::ActivityLevel;
using records::AzConfig;

constexpr std::string_view kNoNamespace = "No Service Bus namespace configured for this profile";

std::string queue_target(const std::string& queue) {
    return fmt::format("queue:{}", queue);
}

// Any failure text that may quote what the CLI or the broker said, with keys masked.
std::string shown(std::string_view text) {
    return azure::redact_sb_keys(text);
}

// The namespace: the profile's, else the first the resource group lists. The listing's failure
// is kept apart from an empty list for the send's status line.
struct NamespaceLookup {
    std::string name;     // empty when none was found
    std::string failure;  // the listing's error, when it failed
};

// A configured name is returned without any listing. When both fields come back empty, the listing
// worked but found nothing.
NamespaceLookup find_namespace(const AzConfig& config) {
    if (!config.sb_namespace.empty()) return {config.sb_namespace, {}};
    auto names = azure::list_sb_namespaces(config.subscription, config.resource_group);
    if (!names) return {{}, shown(names.error())};
    return {names->empty() ? std::string() : names->front(), {}};
}

// The connection string: the cached one, else the namespace's root rule read with the CLI.
Result<std::string> connection_string(const AzConfig& config, const std::string& ns,
                                      const std::optional<std::string>& cached) {
    // A cached string is used as it is, without consulting the namespace name or the CLI.
    if (cached) return *cached;
    auto text = azure::get_sb_connection_string(config.subscription, config.resource_group, ns);
    if (!text) return Error{shown(text.error())};
    return text;
}

// The lookup shared by the peek and the maintenance runs, in one blocking job: the connection
// string, or "No Service Bus namespace ..." / "Auth: {}".
Result<std::string> resolve_sb_connection_string(const AzConfig& config,
                                                 const std::optional<std::string>& cached) {
    const auto ns = find_namespace(config);
    // Only the name is tested, so a failed listing and an empty one give the same message here;
    // send_task tells them apart by calling find_namespace itself.
    if (ns.name.empty()) return Error{std::string(kNoNamespace)};
    auto text = connection_string(config, ns.name, cached);
    if (!text) return Error{fmt::format("Auth: {}", text.error())};
    return text;
}

ui::Task peek_task(AzConfig config, QueuePanelSignals panels, PeekJob job) {
    const auto cached = panels.sb_connection_string.peek();
    // The references point at the coroutine's own parameters, which live in its frame and so
    // survive each co_await. Example: a job started with generation 4 is superseded as soon as the
    // counter reads 5.
    const auto superseded = [&] { return *panels.peek_generation != job.generation; };
    auto lookup =
        ui::blocking([config, cached] { return resolve_sb_connection_string(config, cached); });
    auto found = job_outcome(co_await lookup);
    if (!found) {
        // A superseded peek leaves the error and the busy flag alone, because by now they may
        // belong to a newer peek.
        if (!superseded()) {
            panels.peek_error.set(found.error());
            panels.peeking.set(false);
        }
        co_return;
    }
    const std::string connection = found.value();
    // Stored before the generation is checked: the string is useful to later jobs even if this
    // peek's messages are not.
    panels.sb_connection_string.set(connection);

    auto peek = ui::blocking([connection, queue = job.queue, http = panels.http] {
        return azure::peek_dead_letters(connection, queue, azure::kPeekLimit, *http);
    });
    auto messages = job_outcome(co_await peek);
    // The log records what was done at the broker, so it is written even when the panel no longer
    // wants the result.
    if (messages) {
        records::log_activity(ActivityLevel::Info, "Peeked dead-letter messages",
                              fmt::format("queue:{} ({} msg)", job.queue, messages->size()), "");
    } else {
        records::log_activity(ActivityLevel::Error, "Peek DL failed", queue_target(job.queue),
                              messages.error());
    }
    // A peek of a panel since closed, or of another queue since opened, shows nothing.
    if (superseded()) co_return;
    if (messages) {
        panels.dl_messages.set(std::move(messages).value());
    } else {
        panels.peek_error.set(messages.error());
    }
    panels.peeking.set(false);
}

// One maintenance run in a blocking job: the success text or the failure text.
Result<std::string> run_maintenance(const std::string& connection, const std::string& queue,
                                    QueueAction action, const services::HttpOptions& http) {
    switch (action) {
        case QueueAction::PurgeActive:
        case QueueAction::ClearDeadLetters: {
            // Both actions are the same receive-and-delete run and differ only in the entity: the
            // queue itself or its dead-letter sub-queue.
            const std::string entity =
                action == QueueAction::PurgeActive ? queue : azure::dead_letter_entity(queue);
            auto removed =
                azure::sb_receive_delete_messages(connection, entity, azure::kRequeueLimit, http);
            if (!removed) return Error{removed.error()};
            return purge_text(action, removed.value());
        }
        case QueueAction::RequeueDeadLetters:
            break;
    }
    return requeue_result(
        azure::requeue_dead_letters(connection, queue, azure::kRequeueLimit, http));
}

// The pending action is cleared on success only; after a failed lookup or run it stays set and the
// result line carries the reason. Each way out lowers the running flag last, after the result has
// been set.
ui::Task maintenance_task(AzConfig config, QueuePanelSignals panels, MaintenanceJob job) {
    const auto cached = panels.sb_connection_string.peek();
    auto lookup =
        ui::blocking([config, cached] { return resolve_sb_connection_string(config, cached); });
    auto found = job_outcome(co_await lookup);
    if (!found) {
        // The run never started, so nothing is written to the activity log here.
        panels.queue_action_result.set(QueueActionResult{false, found.error()});
        panels.queue_action_running.set(false);
        co_return;
    }
    const std::string connection = found.value();
    panels.sb_connection_string.set(connection);

    auto run =
        ui::blocking([connection, queue = job.queue, action = job.action, http = panels.http] {
            return run_maintenance(connection, queue, action, *http);
        });
    auto outcome = job_outcome(co_await run);
    const std::string label(queue_action_texts(job.action).label);
    if (outcome) {
        records::log_activity(ActivityLevel::Info, label,
                              fmt::format("queue:{} — {}", job.queue, outcome.value()), "");
        panels.pending_queue_action.set(std::nullopt);
        // What the open panel of this queue shows, or a peek of it still running will bring, may
        // be gone now: that peek is superseded like one of a closed panel.
        if (panels.peek_open_queue.peek() == job.queue) {
            // Raising the counter makes a running peek of this queue stop without touching its
            // signals. It will therefore not lower the peeking flag either, which is why that is
            // done here.
            ++*panels.peek_generation;
            panels.dl_messages.set({});
            panels.peeking.set(false);
        }
        panels.queue_action_result.set(QueueActionResult{true, outcome.value()});
    } else {
        records::log_activity(ActivityLevel::Error, label, queue_target(job.queue),
                              outcome.error());
        panels.queue_action_result.set(QueueActionResult{false, outcome.error()});
    }
    panels.queue_action_running.set(false);
}

// Does the lookup in two jobs instead of the shared one, so that the status line can name the
// stage that failed. Each way out sets the status first and then lowers the sending flag.
ui::Task send_task(AzConfig config, QueuePanelSignals panels, SendJob job) {
    const auto cached = panels.sb_connection_string.peek();
    // The notice appears only when the name must be looked up; a configured name comes back at
    // once.
    if (config.sb_namespace.empty()) panels.send_status.set("Discovering SB namespace…");
    auto listing = ui::blocking([config] { return find_namespace(config); });
    auto ns = co_await listing;
    // Three cases in order: the job itself failed, the listing failed, or the listing was empty.
    // The order matters, since the job's value may be read only once it is known to be ok. An
    // empty result means a name was found.
    const std::string ns_failure = !ns.ok()                      ? ns.failure()
                                   : !ns.value().failure.empty() ? ns.value().failure
                                   : ns.value().name.empty()
                                       ? std::string("No SB namespace found in this resource group")
                                       : std::string();
    if (!ns_failure.empty()) {
        panels.send_status.set(fmt::format("❌ {}", ns_failure));
        panels.sending.set(false);
        co_return;
    }
    auto reading = ui::blocking([config, name = ns.value().name, cached] {
        return connection_string(config, name, cached);
    });
    auto found = job_outcome(co_await reading);
    if (!found) {
        panels.send_status.set(fmt::format("❌ Auth: {}", found.error()));
        records::log_activity(ActivityLevel::Error, "Send message auth failed",
                              queue_target(job.queue), found.error());
        panels.sending.set(false);
        co_return;
    }
    const std::string connection = found.value();
    // Kept before sending, so a send that fails afterwards still spares the next job the CLI call
    // for the string.
    panels.sb_connection_string.set(connection);

    auto send = ui::blocking([connection, queue = job.queue, body = job.body, http = panels.http] {
        return azure::sb_send_message(connection, queue, body, *http);
    });
    auto sent = job_outcome(co_await send);
    if (sent) {
        panels.send_status.set("✅ Message sent");
        records::log_activity(ActivityLevel::Ok, "Sent message", queue_target(job.queue), "");
    } else {
        panels.send_status.set(fmt::format("❌ {}", sent.error()));
        records::log_activity(ActivityLevel::Error, "Send message failed", queue_target(job.queue),
                              sent.error());
    }
    panels.sending.set(false);
}

ui::Task compose_task(QueuePanelSignals panels, ComposeJob job) {
    // The job holds its own pointer to the template list, so a reload that replaces the list in
    // the signal cannot pull it away during rendering.
    auto compose = ui::blocking([templates = panels.message_templates.peek(), job] {
        // Template names need not be unique; of several with the same name the first in the sorted
        // list is used.
        const auto it =
            std::find_if(templates->begin(), templates->end(),
                         [&](const MessageTemplate& t) { return t.name == job.template_name; });
        if (it == templates->end()) return Result<std::string>(Error{"template not found"});
        return apply_message_template(*it, job.file_name, TemplateContext{});
    });
    auto body = job_outcome(co_await compose);
    // On failure the text already in the send box is left untouched and only the status line
    // changes.
    if (!body) {
        panels.send_status.set(fmt::format("❌ {}", body.error()));
        co_return;
    }
    panels.send_body.set(std::move(body).value());
    panels.send_status.set(
        fmt::format("Composed from '{}' — review, then Send", job.template_name));
}

}  // namespace

// The list is built inside the job and published as a pointer to constant data, so readers see
// either the old list or the complete new one. If the job fails, the signal keeps its value.
ui::Task load_templates_task(std::string local_dir, ui::Signal<MessageTemplates> templates) {
    auto job = ui::blocking([local_dir] {
        return std::make_shared<const std::vector<MessageTemplate>>(
            load_message_templates(local_dir).templates);
    });
    auto loaded = co_await job;
    if (loaded.ok()) templates.set(std::move(loaded).value());
}

// Takes the job by value so that the visitor can move the chosen alternative out of it.
void start_queue_job(const AzConfig& config, const QueuePanelSignals& panels, QueueJob job) {
    std::visit(
        [&](auto& j) {
            using J = std::decay_t<decltype(j)>;
            // This lambda is not a coroutine itself; it calls one that takes its parameters by
            // value, so they are copied into the coroutine's frame. Were the lambda to co_await
            // directly, its captures would have to outlive the whole task. The last branch takes
            // every type not named above it, so a new job type needs its own branch.
            ui::spawn([config, panels, j = std::move(j)]() -> ui::Task {
                if constexpr (std::is_same_v<J, PeekJob>)
                    return peek_task(config, panels, j);
                else if constexpr (std::is_same_v<J, MaintenanceJob>)
                    return maintenance_task(config, panels, j);
                else if constexpr (std::is_same_v<J, SendJob>)
                    return send_task(config, panels, j);
                else
                    return compose_task(panels, j);
            });
        },
        job);
}

}  // namespace zolm::features
