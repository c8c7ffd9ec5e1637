/*
 * Fills the resource health's place with a placeholder, ignoring its props.
 */
#include "components/resource_health_panel.hpp"

namespace zolm::components {

ui::Node ResourceHealthPanel(const ResourceHealthPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
