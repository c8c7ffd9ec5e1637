/*
 * Fills the variable group's place with a placeholder, ignoring its props.
 */
#include "components/variable_group_panel.hpp"

namespace zolm::components {

ui::Node VariableGroupPanel(const VariableGroupPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
