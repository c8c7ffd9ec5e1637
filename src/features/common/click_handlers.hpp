#pragma once
// Click handlers that many views put on their buttons.

#include <string>

#include "ui/node.hpp"

namespace zolm::features {

// Puts `text` on the desktop clipboard; failures go unnoticed on purpose.
ui::Handler copy_text_to_clipboard(std::string text);

// Opens `url` (a portal link) in the default browser without waiting; the opener logs the
// outcome. The click goes on to enclosing handlers.
ui::Handler portal_link_click(std::string url);

// Only stops the click there: for an element whose clicks must not reach an enclosing handler
// (the card of a dialog inside its closing backdrop).
ui::Handler stop_propagation_handler();

}  // namespace zolm::features
