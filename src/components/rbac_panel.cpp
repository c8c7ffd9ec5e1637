/*
 * Fills the RBAC panel's place with a placeholder, ignoring its props.
 */
#include "components/rbac_panel.hpp"

namespace zolm::components {

ui::Node RbacPanel(const RbacPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
