#pragma once
// Messages from the page runtime (web/runtime.js) to the program.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "ui/host.hpp"

namespace zolm::ui {

struct LinkClick {
    std::string href;
};

struct PageReady {};

// The page saw one key event of the user's (a key pressed or released).
struct KeySeen {};

using PageMessage = std::variant<PageEvent, LinkClick, PageReady, KeySeen>;

// None for anything that is not one of the page's messages.
std::optional<PageMessage> parse_page_message(std::string_view json);

}  // namespace zolm::ui
