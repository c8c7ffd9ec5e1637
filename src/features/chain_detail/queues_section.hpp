#pragma once
// The Queues tab of the chain detail view: one row per queue of the chain with its counts, the
// dead-letter panel and the send panel. What it shows is still to come.

#include <string>
#include <vector>

#include "session/profile_session.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

// The state of the tab's panels (open panel, peeked messages, send body, pending action...). The
// chain detail view creates it once, so an open panel is shown again after switching tabs.
struct QueuePanelSignals {
    bool operator==(const QueuePanelSignals&) const = default;
};

// A hook: call it in the chain detail view's render, on every render.
QueuePanelSignals use_queue_panel_signals(const records::AzConfig& config);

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
