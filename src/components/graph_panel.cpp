/*
 * Fills the graph panel's place with a placeholder, ignoring its props.
 */
#include "components/graph_panel.hpp"

namespace zolm::components {

ui::Node GraphPanel(const GraphPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
