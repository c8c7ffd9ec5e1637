#pragma once

#include <string_view>

namespace zolm::app {

// The built-in version: window titles, the update banner and the update check agree on it.
inline constexpr std::string_view kVersion = "0.3.18";
inline constexpr std::string_view kAppTitle = "Zolm Monitor 0.3.18";

}  // namespace zolm::app
