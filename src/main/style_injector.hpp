#pragma once

#include <string>
#include <string_view>

namespace zolm::app {

// The script that adds the style sheet to the page once (the id test keeps a second run from
// adding a second copy).
std::string style_injection_script(std::string_view sheet);

// Runs that script for the built-in sheet in the current window.
void style_injector();

}  // namespace zolm::app
