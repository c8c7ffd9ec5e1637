/*
 * Fills the API test panel's place with a placeholder, ignoring its props.
 */
#include "components/api_test_panel.hpp"

namespace zolm::components {

ui::Node ApiTestPanel(const ApiTestPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
