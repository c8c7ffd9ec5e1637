#pragma once
// The list of a profile's chains beside the chain detail: a free-text filter, and one row per
// chain with its display name, size, health dot and badges and success-rate sparkline. A click
// on a row selects the chain; the row's ✎ opens a rename box (Enter or Save commits, Escape or
// Cancel closes it).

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
    // Where a rename goes: the session's names and the profile folder holding their file.
    ui::Signal<session::ChainNames> names_store;
    std::string profile_dir;

    bool operator==(const ChainListProps&) const = default;
};

ui::Node ChainList(const ChainListProps& props);

}  // namespace zolm::features
