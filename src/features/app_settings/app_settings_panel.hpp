#pragma once
// App settings compared with App Configuration and Key Vault. The main screen mounts it; what it
// shows is still to come.

#include <string>

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct AppSettingsPanelProps {
    records::AzConfig config;

    bool operator==(const AppSettingsPanelProps&) const = default;
};

ui::Node AppSettingsPanel(const AppSettingsPanelProps& props);

}  // namespace zolm::features
