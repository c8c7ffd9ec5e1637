#pragma once
// The graph of the profile's workflows and their links. The main screen mounts it; what it shows is
// still to come.

#include "session/profile_session.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

struct GraphPanelProps {
    session::ChainList chains;
    ui::Signal<bool> light_theme;       // the window's theme flag
    ui::Signal<bool> graph_tab_active;  // true exactly while the graph tab is shown

    bool operator==(const GraphPanelProps&) const = default;
};

ui::Node GraphPanel(const GraphPanelProps& props);

}  // namespace zolm::features
