#pragma once
// The light and dark looks of a window: one class on the page body, following the desktop's
// theme until the user picks one on the main screen.

#include <functional>

#include "ui/reactive.hpp"
#include "ui/task.hpp"

namespace zolm::app {

// True when the desktop's app theme is light; light whenever it cannot be told. Blocking.
bool system_uses_light_theme();

// Replaces where the desktop theme is read from (tests); an empty function restores the desktop.
void set_theme_source(std::function<bool()> source);

// Sets the page body's class: "light", or none for the dark look.
void apply_theme_class(bool light);

// Every 2 seconds, while the user has not chosen a theme, follows the desktop's.
ui::Task follow_system_theme_task(ui::Signal<bool> light_theme, ui::Signal<bool> theme_user_set);

// The main screen's theme button: the user's choice wins from now on.
void toggle_theme(const ui::Signal<bool>& light_theme, const ui::Signal<bool>& theme_user_set);

}  // namespace zolm::app
