#pragma once
// Azure DevOps variable groups reviewed against App Configuration and the workspace's pipeline
// files, and the deletion of the variables that are safe to delete.

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct VariableGroupsPanelProps {
    records::AzConfig config;

    bool operator==(const VariableGroupsPanelProps&) const = default;
};

ui::Node VariableGroupsPanel(const VariableGroupsPanelProps& props);

}  // namespace zolm::features
