/*
 * Fills the observability panel's place with a placeholder, ignoring its props.
 */
#include "components/observability_panel.hpp"

namespace zolm::components {

ui::Node ObservabilityPanel(const ObservabilityPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
