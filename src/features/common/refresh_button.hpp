#pragma once
// The round "⟳" button of a panel or card header: disabled, its glyph spinning, while the work it
// starts is under way.

#include <functional>
#include <string>

#include "ui/node.hpp"

namespace zolm::features {

ui::Node refresh_button(std::string title, bool busy, std::function<void()> start);

}  // namespace zolm::features
