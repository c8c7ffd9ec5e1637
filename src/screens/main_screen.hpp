#pragma once
// The screen of a profile window.

#include "records/az_config.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace zolm::screens {

struct MainScreenProps {
    records::AzConfig config;
    // The window's theme state, owned by its root: the theme button writes both.
    ui::Signal<bool> light_theme;
    ui::Signal<bool> theme_user_set;
    ui::Callback<> on_back;

    bool operator==(const MainScreenProps&) const = default;
};

ui::Node MainScreen(const MainScreenProps& props);

}  // namespace zolm::screens
