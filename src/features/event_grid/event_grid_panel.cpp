#include "features/event_grid/event_grid_panel.hpp"

namespace zolm::features {

ui::Node EventGridPanel(const EventGridPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
