#include "features/common/click_handlers.hpp"

#include <utility>

#include "services/azure/portal_links.hpp"
#include "ui/window_services.hpp"

namespace zolm::features {

ui::Handler copy_text_to_clipboard(std::string text) {
    return [text = std::move(text)](const ui::Event&) { ui::copy_text(text); };
}

ui::Handler portal_link_click(std::string url) {
    return [url = std::move(url)](const ui::Event&) { azure::open_portal_link(url); };
}

ui::Handler stop_propagation_handler() {
    return [](const ui::Event& event) { event.stop_propagation(); };
}

}  // namespace zolm::features
