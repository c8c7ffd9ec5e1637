#include "screens/main_screen.hpp"

namespace zolm::screens {

using namespace ui;

Node MainScreen(const MainScreenProps& props) {
    const auto& config = props.config;
    const std::string name = config.label.empty() ? config.app_name : config.label;
    return el("div").cls("app")(
        el("div").cls("topbar")(
            el("button").cls("btn btn-back").on_click([back = props.on_back](const Event&) {
                back();
            })(text("‹ Back")),
            el("span").cls("topbar-dir")(text(config.resource_group + " / " + config.app_name)),
            el("span").cls("topbar-spacer"), el("span").cls("account-name")(text(name))),
        el("div").cls("view-stack"));
}

}  // namespace zolm::screens
