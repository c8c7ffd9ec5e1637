#pragma once

#include <string>

#include "platform/application.hpp"

namespace zolm::app {

// Every window's configuration: its title, 1280 x 820, the drawn icon, and the services' link
// opener for the links of its pages.
platform::WindowConfig make_desktop_config(std::string title);

}  // namespace zolm::app
