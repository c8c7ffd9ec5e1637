#include "features/graph/graph_panel.hpp"

namespace zolm::features {

ui::Node GraphPanel(const GraphPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
