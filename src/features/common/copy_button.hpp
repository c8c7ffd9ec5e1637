#pragma once
// Small pieces of the views that several features use.

#include <string>

#include "ui/node.hpp"

namespace zolm::features {

// A click handler that puts `text` on the desktop clipboard; failures go unnoticed on purpose.
ui::Handler copy_text_to_clipboard(std::string text);

}  // namespace zolm::features
