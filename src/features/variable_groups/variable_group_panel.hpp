#pragma once
// Azure DevOps variable groups and their cleanup. The main screen mounts it; what it shows is still
// to come.

#include <string>

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct VariableGroupPanelProps {
    records::AzConfig config;

    bool operator==(const VariableGroupPanelProps&) const = default;
};

ui::Node VariableGroupPanel(const VariableGroupPanelProps& props);

}  // namespace zolm::features
