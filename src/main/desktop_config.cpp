/*
 * Gathers the title, drawn icon and link opener into one configuration, taking the icon size from
 * the constant that draw_app_icon loops over.
 */
#include "main/desktop_config.hpp"

#include "main/app_icon.hpp"
#include "services/azure/portal_links.hpp"

namespace zolm::app {

platform::WindowConfig make_desktop_config(std::string title) {
    platform::WindowConfig config;
    config.title = std::move(title);
    config.icon_rgba = draw_app_icon();
    config.icon_size = kIconSize;
    config.launch_link = [](const std::string& url) { azure::open_web_link(url); };
    return config;
}

}  // namespace zolm::app
