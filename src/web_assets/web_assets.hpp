#pragma once
// The page assets built into the program (web/): nothing is fetched at run time.

#include <string_view>

namespace zolm::web {

// The page runtime: applies edit batches and forwards DOM events.
std::string_view runtime_js();

}  // namespace zolm::web
