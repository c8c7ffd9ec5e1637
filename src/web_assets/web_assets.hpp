#pragma once
// The page assets built into the program (web/ and the sheets and scripts of src/): nothing is
// fetched at run time.

#include <string_view>

namespace zolm::web {

// The page runtime: applies edit batches and forwards DOM events.
std::string_view runtime_js();

// The application's style sheet: the base sheet followed by every feature's sheet, inlined into
// the head of every window's page.
std::string_view style_css();

// The page scripts of the screens and features, joined and inlined into the head of every
// window's page. Each installs its listeners once.
std::string_view page_scripts_js();

// D3 version 7 (the full bundle), for the workflow graph.
std::string_view d3_js();

}  // namespace zolm::web
