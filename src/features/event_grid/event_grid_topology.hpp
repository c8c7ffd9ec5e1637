#pragma once
// One environment's Event Grid topology: the custom topics and the system topics as cards that
// open to their subscriptions and filters. Pure renders of their arguments; the open card's key is
// the one state they touch.

#include <optional>
#include <string>

#include "features/event_grid/event_grid_state.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

using OpenCard = ui::Signal<std::optional<std::string>>;

ui::Node eg_topology_view(const EgEnvironment& environment, const OpenCard& open, bool loading);

}  // namespace zolm::features
