#pragma once
// Event Grid topics, system topics and their subscriptions. The main screen mounts it; what it
// shows is still to come.

#include <string>

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct EventGridPanelProps {
    records::AzConfig config;

    bool operator==(const EventGridPanelProps&) const = default;
};

ui::Node EventGridPanel(const EventGridPanelProps& props);

}  // namespace zolm::features
