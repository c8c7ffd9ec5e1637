#include "features/common/refresh_button.hpp"

#include <utility>

namespace zolm::features {

ui::Node refresh_button(std::string title, bool busy, std::function<void()> start) {
    return ui::el("button")
        .cls("icon-refresh-btn")
        .attr("title", std::move(title))
        .attr_if(busy, "disabled")
        .on_click([start = std::move(start)](const ui::Event&) { start(); })(
            ui::el("span").cls(busy ? "icon-spin" : "")(ui::text("⟳")));
}

}  // namespace zolm::features
