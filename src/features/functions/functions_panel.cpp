#include "features/functions/functions_panel.hpp"

namespace zolm::features {

ui::Node FunctionsPanel(const FunctionsPanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
