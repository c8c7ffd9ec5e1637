#pragma once
// One chain: its steps, runs, queues and actions. The main screen mounts it; what it shows is still
// to come.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/az_config.hpp"
#include "screens/main_state.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::components {

struct ChainDetailViewProps {
    records::ChainDetail chain;
    std::vector<std::string>
        chain_workflows;  // the workflow of every step of every chain, duplicates kept
    records::AzConfig config;
    ui::Signal<screens::ChainNames> chain_names;
    ui::Signal<screens::ChainHealthMap> chain_health;
    ui::Signal<std::optional<std::string>> found_namespace;  // the Service Bus namespace in use
    ui::Signal<screens::RunsByChain> runs_by_chain;
    ui::Signal<screens::QueueCountsByChain> queue_counts_by_chain;
    ui::Signal<screens::LastCheckedMap> last_checked;
    ui::Signal<screens::EventGridLinks> eventgrid_links;
    ui::Signal<std::uint32_t> run_depth;                   // recent runs read per workflow
    ui::Signal<std::optional<std::string>> site_location;  // the Logic App site's Azure region

    bool operator==(const ChainDetailViewProps&) const = default;
};

ui::Node ChainDetailView(const ChainDetailViewProps& props);

}  // namespace zolm::components
