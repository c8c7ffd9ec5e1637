#pragma once
// The page assets built into the program (web/): nothing is fetched at run time.

#include <string_view>

namespace zolm::web {

// The page runtime: applies edit batches and forwards DOM events.
std::string_view runtime_js();

// The application's one style sheet, injected once into every window's page.
std::string_view style_css();

}  // namespace zolm::web
