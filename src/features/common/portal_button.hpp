#pragma once
// The button that opens a resource in the Azure portal, as every view shows it.

#include <string>

#include "ui/node.hpp"

namespace zolm::features {

// Icon: "🔗" beside a name. Labelled: "🔗 Portal", the header's button.
enum class PortalButtonLook { Icon, Labelled };

// Opens `url` (a portal link) in the default browser without waiting; `title` is its tooltip.
// The click stops at the button, so a row or card it sits in never takes it as its own.
ui::Node portal_button(std::string url, std::string title,
                       PortalButtonLook look = PortalButtonLook::Icon);

}  // namespace zolm::features
