#pragma once
// The filtered list of a profile's chains. The main screen mounts it; what it shows is still to
// come.

#include <optional>
#include <string>

#include "session/profile_session.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace zolm::features {

struct ChainListProps {
    session::ChainList chains;
    std::optional<std::string> selected_chain;  // the selected chain's label
    ui::Callback<std::string> on_select;        // called with the chosen chain's label
    session::ChainNames chain_names;
    session::ChainHealthMap chain_health;
    session::LastCheckedMap last_checked;
    session::HealthHistoryMap health_history;

    bool operator==(const ChainListProps&) const = default;
};

ui::Node ChainList(const ChainListProps& props);

}  // namespace zolm::features
