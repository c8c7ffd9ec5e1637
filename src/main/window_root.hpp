#pragma once
// The root of every window: the window's profile, theme and update notice, and the screen.

#include <optional>

#include "records/az_config.hpp"
#include "ui/node.hpp"

namespace zolm::app {

struct WindowRootProps {
    std::optional<records::AzConfig> profile;
    bool operator==(const WindowRootProps&) const = default;
};

ui::Node WindowRoot(const WindowRootProps& props);

// "{program title with its version} — {label, or the site when the label is empty}".
std::string profile_window_title(const records::AzConfig& profile);

// Opens a window of its own for the profile; the calling window stays as it is.
void open_context_window(const records::AzConfig& profile);

}  // namespace zolm::app
