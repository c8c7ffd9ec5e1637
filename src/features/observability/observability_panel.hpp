#pragma once
// The month-to-date cost of the profile's resource group and a live log tail of one of its
// Function Apps. Nothing is cached; the tail keeps its newest lines while the tab is hidden.

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct ObservabilityPanelProps {
    records::AzConfig config;

    bool operator==(const ObservabilityPanelProps&) const = default;
};

ui::Node ObservabilityPanel(const ObservabilityPanelProps& props);

}  // namespace zolm::features
