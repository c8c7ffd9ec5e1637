#pragma once
// The Queues tab of the chain detail view: one row per queue of the chain with its counts, and
// under a row its dead-letter panel (peeked messages and the maintenance actions, each behind a
// confirmation dialog) and its send panel (templates, body editor, send).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "features/chain_detail/message_templates.hpp"
#include "features/chain_detail/queue_actions.hpp"
#include "services/azure/service_bus_rest.hpp"
#include "services/http_client.hpp"
#include "session/profile_session.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

// Work the section's buttons ask for. The chain detail view starts it (see
// use_queue_panel_signals), so a running requeue goes on when the operator switches tabs.
struct PeekJob {
    std::string queue;
    std::uint64_t generation = 0;  // of the peek that asked; a newer one drops its result
    bool operator==(const PeekJob&) const = default;
};
struct MaintenanceJob {
    std::string queue;
    QueueAction action = QueueAction::PurgeActive;
    bool operator==(const MaintenanceJob&) const = default;
};
struct SendJob {
    std::string queue;
    std::string body;
    bool operator==(const SendJob&) const = default;
};
// Fills the send body from a template, off the UI thread: a body can be as large as its file.
struct ComposeJob {
    std::string template_name;
    std::string file_name;
    bool operator==(const ComposeJob&) const = default;
};
using QueueJob = std::variant<PeekJob, MaintenanceJob, SendJob, ComposeJob>;
// The templates of the workspace, shared with the jobs that apply them.
using MessageTemplates = std::shared_ptr<const std::vector<MessageTemplate>>;

// The state of the tab's panels. The chain detail view creates it once, so an open panel is shown
// again after switching tabs.
struct QueuePanelSignals {
    ui::Signal<std::optional<std::string>> peek_open_queue;  // at most one dead-letter panel
    ui::Signal<std::vector<azure::DeadLetterMessage>> dl_messages;
    ui::Signal<std::optional<std::string>> peek_error;
    ui::Signal<bool> peeking;
    // The namespace's connection string (a secret) once a lookup has read it; kept for the view.
    ui::Signal<std::optional<std::string>> sb_connection_string;
    ui::Signal<std::optional<std::string>> send_open_queue;  // at most one send panel
    ui::Signal<std::optional<std::string>> send_status;
    ui::Signal<PendingQueueAction> pending_queue_action;  // the confirmation dialog
    ui::Signal<std::optional<QueueActionResult>> queue_action_result;
    ui::Signal<bool> queue_action_running;
    ui::Signal<MessageTemplates> message_templates;  // loaded once
    ui::Signal<std::string> template_filename;
    ui::Signal<std::string> send_body;
    ui::Signal<bool> sending;
    ui::Signal<std::vector<QueueJob>> jobs;  // asked for, not started yet
    // Moves on every open or close of a dead-letter panel: a peek whose number is no longer the
    // current one was superseded, and its messages are never shown.
    std::shared_ptr<std::uint64_t> peek_generation;
    // How Service Bus is reached (a test's stand-in; the defaults otherwise).
    std::shared_ptr<const services::HttpOptions> http;

    bool operator==(const QueuePanelSignals&) const = default;
};

// A hook: call it in the chain detail view's render, on every render. It loads the message
// templates of the profile's workspace in a blocking job started on the first render, and starts
// the jobs the section asks for as tasks of the calling component.
QueuePanelSignals use_queue_panel_signals(const records::AzConfig& config,
                                          services::HttpOptions http = {});

struct QueuesSectionProps {
    session::ProfileSession session;
    std::vector<std::string> queues;  // the chain's queues, in order
    ui::Signal<session::QueueCounts> queue_counts;
    ui::Signal<session::QueueErrors> queue_errors;
    QueuePanelSignals panels;

    bool operator==(const QueuesSectionProps&) const = default;
};

ui::Node QueuesSection(const QueuesSectionProps& props);

}  // namespace zolm::features
