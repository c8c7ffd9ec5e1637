#pragma once
// Azure DevOps variable groups reviewed against App Configuration and the workspace's pipeline
// files, and the deletion of the variables that are safe to delete.

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct VariableGroupPanelProps {
    records::AzConfig config;

    bool operator==(const VariableGroupPanelProps&) const = default;
};

ui::Node VariableGroupPanel(const VariableGroupPanelProps& props);

}  // namespace zolm::features
