#pragma once
// Two connectivity probes run by hand: a Key Vault secret resolved, and a Service Bus round trip.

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
