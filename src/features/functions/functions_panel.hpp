#pragma once
// The Function Apps of the profile's resource group with their functions, run counts and recent
// failures from Application Insights, and their lifecycle actions behind a confirmation.

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct FunctionsPanelProps {
    records::AzConfig config;

    bool operator==(const FunctionsPanelProps&) const = default;
};

ui::Node FunctionsPanel(const FunctionsPanelProps& props);

}  // namespace zolm::features
