#include "features/health_check/health_check_panel.hpp"

namespace zolm::features {

ui::Node HealthCheckPanel(const HealthCheckPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
