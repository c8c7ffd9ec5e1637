#pragma once
// Connectivity probes. The main screen mounts it; what it shows is still to come.

#include <string>

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct DiagnosticsPanelProps {
    records::AzConfig config;

    bool operator==(const DiagnosticsPanelProps&) const = default;
};

ui::Node DiagnosticsPanel(const DiagnosticsPanelProps& props);

}  // namespace zolm::features
