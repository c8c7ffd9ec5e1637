#pragma once
// The overview of every chain of a profile. The main screen mounts it; what it shows is still to
// come.

#include <optional>
#include <string>

#include "records/az_config.hpp"
#include "screens/main_state.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::components {

struct HomePanelProps {
    records::AzConfig config;
    ui::Signal<screens::ChainList> chains;
    ui::Signal<screens::ChainHealthMap> chain_health;
    ui::Signal<screens::LastCheckedMap> last_checked;
    ui::Signal<screens::RunsByChain> runs_by_chain;
    ui::Signal<screens::QueueCountsByChain> queue_counts_by_chain;
    ui::Signal<std::optional<std::string>> found_namespace;  // the Service Bus namespace in use
    ui::Signal<std::optional<std::string>> site_location;    // the Logic App site's Azure region
    ui::Signal<screens::ChainNames> chain_names;

    bool operator==(const HomePanelProps&) const = default;
};

ui::Node HomePanel(const HomePanelProps& props);

}  // namespace zolm::components
