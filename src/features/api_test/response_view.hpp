#pragma once
// Parts the request tester and the trigger panel share: the row that saves the editor under a
// name, and the answer with its status pill, its shown body and a copy button.

#include <functional>
#include <optional>
#include <string>

#include "features/api_test/api_test_state.hpp"
#include "ui/node.hpp"
#include "ui/reactive.hpp"

namespace zolm::features {

struct SaveRow {
    const char* placeholder;
    bool no_folder;  // nothing can be saved: the button stays disabled
    ui::Signal<std::string> name;
    ui::Signal<std::optional<std::string>> message;  // why the last save was refused
    // Saves under the name; why it was not saved, none when it was.
    std::function<std::optional<std::string>(const std::string&)> save;
};

ui::Node save_row(SaveRow row);

// Nothing until a request has ended. The body is shown as it was worked out (shown_response), with
// its note above it, and the failure beside the status: after the status, in the warning colour;
// why no answer came, beside status 0 in the error colour. The copy button copies the body as
// shown.
ui::Node response_view(ui::Signal<std::optional<ShownResponse>> response);

}  // namespace zolm::features
