#pragma once
// The screen a window shows while it has no profile: the Azure sign-in state, the saved profiles
// and the two profile forms.

#include "records/az_config.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace zolm::screens {

struct WelcomeProps {
    // Opens a window for the profile; the screen calls it only from its save and open handlers.
    ui::Callback<records::AzConfig> on_open;

    bool operator==(const WelcomeProps&) const = default;
};

ui::Node Welcome(const WelcomeProps& props);

}  // namespace zolm::screens
