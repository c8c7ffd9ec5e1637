#include "features/variable_groups/variable_group_panel.hpp"

namespace zolm::features {

ui::Node VariableGroupPanel(const VariableGroupPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
