#pragma once
// The filtered list of a profile's chains. The main screen mounts it; what it shows is still to
// come.

#include <optional>
#include <string>

#include "screens/main_state.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace zolm::components {

struct ChainListProps {
    screens::ChainList chains;
    std::optional<std::string> selected_chain;  // the selected chain's label
    ui::Callback<std::string> on_select;        // called with the chosen chain's label
    screens::ChainNames chain_names;
    screens::ChainHealthMap chain_health;
    screens::LastCheckedMap last_checked;
    screens::HealthHistoryMap health_history;

    bool operator==(const ChainListProps&) const = default;
};

ui::Node ChainList(const ChainListProps& props);

}  // namespace zolm::components
