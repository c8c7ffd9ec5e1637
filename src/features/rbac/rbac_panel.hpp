#pragma once
// Role assignments of the managed identities. The main screen mounts it; what it shows is still to
// come.

#include <string>

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct RbacPanelProps {
    records::AzConfig config;

    bool operator==(const RbacPanelProps&) const = default;
};

ui::Node RbacPanel(const RbacPanelProps& props);

}  // namespace zolm::features
