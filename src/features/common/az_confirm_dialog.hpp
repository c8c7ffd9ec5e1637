#pragma once
// The confirmation of an action that runs az: the exact command (and, when given, the items it
// runs for), the last failure, and Cancel beside the action's button. While the action runs both
// buttons are disabled and a click on the backdrop does nothing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/node.hpp"

namespace zolm::features {

struct AzConfirmDialog {
    std::string title;
    std::string intro;  // "This runs:"
    std::string command;
    std::vector<std::string> items;  // listed under the command, in order
    std::optional<std::string> error;
    bool running = false;
    std::string action;          // "Assign"
    std::string running_action;  // "Assigning…"
    std::function<void()> on_cancel;
    std::function<void()> on_confirm;
};

ui::Node az_confirm_dialog(AzConfirmDialog dialog);

}  // namespace zolm::features
