#pragma once
// Event Grid topics, system topics and their subscriptions of the profile's resource group, from
// the cache at once and then from Azure, optionally beside those of another saved profile.

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct EventGridPanelProps {
    records::AzConfig config;

    bool operator==(const EventGridPanelProps&) const = default;
};

ui::Node EventGridPanel(const EventGridPanelProps& props);

}  // namespace zolm::features
