#include "features/home/home_panel.hpp"

namespace zolm::features {

ui::Node HomePanel(const HomePanelProps&) {
    return ui::placeholder();
}

}  // namespace zolm::features
