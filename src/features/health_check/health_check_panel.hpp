#pragma once
// App-setting and managed-identity health checks. The main screen mounts it; what it shows is still
// to come.

#include <string>

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct HealthCheckPanelProps {
    records::AzConfig config;

    bool operator==(const HealthCheckPanelProps&) const = default;
};

ui::Node HealthCheckPanel(const HealthCheckPanelProps& props);

}  // namespace zolm::features
