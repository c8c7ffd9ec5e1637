#pragma once
// App-setting and managed-identity health checks, run live against Azure when the view first shows
// and on each "Re-run": only what needs fixing is listed, each finding with its fix.

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct HealthCheckPanelProps {
    records::AzConfig config;

    bool operator==(const HealthCheckPanelProps&) const = default;
};

ui::Node HealthCheckPanel(const HealthCheckPanelProps& props);

}  // namespace zolm::features
