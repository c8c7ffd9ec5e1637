#include "features/rbac/rbac_panel.hpp"

namespace zolm::features {

ui::Node RbacPanel(const RbacPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
