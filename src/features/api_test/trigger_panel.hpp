#pragma once
// Tests the HTTP trigger of one workflow from inside the chain detail view: its callback address
// (signature hidden), a JSON payload built from the workspace or saved by name, and the answer of
// a request sent to it.

#include <string>

#include "records/az_config.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct TriggerPanelProps {
    std::string workflow;  // empty when no step is selected
    records::AzConfig config;
    std::string profile_dir;
    std::string local_dir;  // the profile's workspace folder
    // Called once, 3 seconds after a trigger request answered with a 2xx status.
    ui::Callback<> on_triggered;

    bool operator==(const TriggerPanelProps&) const = default;
};

ui::Node TriggerPanel(const TriggerPanelProps& props);

}  // namespace zolm::features
