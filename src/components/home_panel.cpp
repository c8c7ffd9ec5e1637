/*
 * Shows a placeholder for the home overview; no signal is read.
 */
#include "components/home_panel.hpp"

namespace zolm::components {

ui::Node HomePanel(const HomePanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::components
