#include "features/api_test/api_test_panel.hpp"

namespace zolm::features {

ui::Node ApiTestPanel(const ApiTestPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
