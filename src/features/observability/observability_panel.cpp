#include "features/observability/observability_panel.hpp"

namespace zolm::features {

ui::Node ObservabilityPanel(const ObservabilityPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
