/*
 * Fills the health check's place with a placeholder, ignoring its props.
 */
#include "components/health_check_panel.hpp"

namespace zolm::components {

ui::Node HealthCheckPanel(const HealthCheckPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
