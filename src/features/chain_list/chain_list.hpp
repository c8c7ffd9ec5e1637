#pragma once
// The list of a profile's chains beside the chain detail: a free-text filter, and one row per
// chain with its display name, size, health dot and badges and success-rate sparkline. A click
// on a row selects the chain; the row's ✎ opens a rename box (Enter or Save commits, Escape or
// Cancel closes it).

#include <string>

#include "session/profile_session.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace zolm::features {

// The list reads the session's chains, selection, names, health, last checks and histories
// itself, so the main screen hands over no copy of them; a rename writes the session's names
// and the profile's names file.
struct ChainListProps {
    session::ProfileSession session;
    ui::Callback<std::string> on_select;  // called with the chosen chain's label

    bool operator==(const ChainListProps&) const = default;
};

ui::Node ChainList(const ChainListProps& props);

}  // namespace zolm::features
