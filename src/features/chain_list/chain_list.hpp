#pragma once
// The list of a profile's chains beside the chain detail: a free-text filter, and one row per
// chain with its display name, size, health dot and badges and success-rate sparkline. A click
// on a row selects the chain. Names cut short by the list's width read whole in their title.

#include <string>

#include "session/profile_session.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace zolm::features {

// The list reads the session's chains, selection, names, health, last checks and histories
// itself, so the main screen hands over no copy of them. The list writes nothing but its own
// filter text.
struct ChainListProps {
    session::ProfileSession session;
    ui::Callback<std::string> on_select;  // called with the chosen chain's label

    bool operator==(const ChainListProps&) const = default;
};

ui::Node ChainList(const ChainListProps& props);

}  // namespace zolm::features
