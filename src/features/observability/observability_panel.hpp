#pragma once
// The live log tail and month-to-date cost. The main screen mounts it; what it shows is still to
// come.

#include <string>

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct ObservabilityPanelProps {
    records::AzConfig config;

    bool operator==(const ObservabilityPanelProps&) const = default;
};

ui::Node ObservabilityPanel(const ObservabilityPanelProps& props);

}  // namespace zolm::features
