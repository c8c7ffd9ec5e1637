#pragma once

namespace zolm::platform {

// True when the desktop's app theme is light: the desktop portal's color-scheme, else GNOME's
// color-scheme setting. Any failure (no session bus, no portal, no schema) counts as light.
// Blocking (a D-Bus round trip of at most half a second).
bool desktop_prefers_light_theme();

}  // namespace zolm::platform
