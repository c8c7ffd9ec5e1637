/*
 * Fills the Event Grid panel's place with a placeholder, ignoring its props.
 */
#include "components/event_grid_panel.hpp"

namespace zolm::components {

ui::Node EventGridPanel(const EventGridPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
