#pragma once
// The Graph tab: every chain of the profile drawn as one force-directed graph. The panel renders
// the toolbar (node filter, chain-group chips), the legend and two elements it leaves to the
// page's graph script (graph.js): the svg "graph-svg" and the tooltip "graph-tooltip". Colours
// come from the theme's variables, so a theme switch needs no redraw.

#include "session/profile_session.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

struct GraphPanelProps {
    session::ChainList chains;
    ui::Signal<bool> graph_tab_active;  // true exactly while the graph tab is shown

    bool operator==(const GraphPanelProps&) const = default;
};

ui::Node GraphPanel(const GraphPanelProps& props);

}  // namespace zolm::features
