/*
 * Fills the functions panel's place with a placeholder, ignoring its props.
 */
#include "components/functions_panel.hpp"

namespace zolm::components {

ui::Node FunctionsPanel(const FunctionsPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
