#pragma once
// The resource health of the profile's resource group. The main screen mounts it; what it shows is
// still to come.

#include <string>

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct ResourceHealthPanelProps {
    records::AzConfig config;

    bool operator==(const ResourceHealthPanelProps&) const = default;
};

ui::Node ResourceHealthPanel(const ResourceHealthPanelProps& props);

}  // namespace zolm::features
