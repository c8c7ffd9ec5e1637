#pragma once
// Every resource of the profile's resource group with its state and availability, shown from the
// profile's cache at once and refreshed every 45 seconds (longer while Azure throttles).

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct ResourceHealthPanelProps {
    records::AzConfig config;

    bool operator==(const ResourceHealthPanelProps&) const = default;
};

ui::Node ResourceHealthPanel(const ResourceHealthPanelProps& props);

}  // namespace zolm::features
