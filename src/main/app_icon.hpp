#pragma once

#include <cstdint>
#include <vector>

namespace zolm::app {

inline constexpr int kIconSize = 64;

// The window icon, drawn at start-up: a blue disc with a white shield outline and a heartbeat
// trace, 64 x 64 pixels of red, green, blue and alpha bytes, rows from the top.
std::vector<std::uint8_t> draw_app_icon();

}  // namespace zolm::app
