#include "features/api_test/trigger_panel.hpp"

namespace zolm::features {

ui::Node TriggerPanel(const TriggerPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
