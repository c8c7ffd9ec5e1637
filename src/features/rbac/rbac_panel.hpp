#pragma once
// Role assignments of the Function Apps' managed identities, read live, and the form that grants
// an identity a further role after showing the exact az command.

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct RbacPanelProps {
    records::AzConfig config;

    bool operator==(const RbacPanelProps&) const = default;
};

ui::Node RbacPanel(const RbacPanelProps& props);

}  // namespace zolm::features
