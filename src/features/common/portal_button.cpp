#include "features/common/portal_button.hpp"

#include <utility>

#include "features/common/click_handlers.hpp"

namespace zolm::features {

ui::Node portal_button(std::string url, std::string title, PortalButtonLook look) {
    const bool labelled = look == PortalButtonLook::Labelled;
    return ui::el("button")
        .cls(labelled ? "portal-link portal-link-header" : "portal-link")
        .attr("title", std::move(title))
        .on_click([open = portal_link_click(std::move(url))](const ui::Event& event) {
            event.stop_propagation();
            open(event);
        })(ui::text(labelled ? "🔗 Portal" : "🔗"));
}

}  // namespace zolm::features
