#include "features/resource_health/resource_health_panel.hpp"

namespace zolm::features {

ui::Node ResourceHealthPanel(const ResourceHealthPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
