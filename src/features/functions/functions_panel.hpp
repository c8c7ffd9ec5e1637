#pragma once
// Function Apps with their functions, metrics and actions. The main screen mounts it; what it shows
// is still to come.

#include <string>

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct FunctionsPanelProps {
    records::AzConfig config;

    bool operator==(const FunctionsPanelProps&) const = default;
};

ui::Node FunctionsPanel(const FunctionsPanelProps& props);

}  // namespace zolm::features
