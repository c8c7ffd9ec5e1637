#pragma once
// App settings of every Function App compared with App Configuration and Key Vault, with a reset
// of a drifted or missing setting to its expected value. Values that look secret stay hidden
// until the user reveals them, one at a time.

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct AppSettingsPanelProps {
    records::AzConfig config;

    bool operator==(const AppSettingsPanelProps&) const = default;
};

ui::Node AppSettingsPanel(const AppSettingsPanelProps& props);

}  // namespace zolm::features
