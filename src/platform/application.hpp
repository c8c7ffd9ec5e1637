#pragma once
// The program's start on the desktop: the first window and the loop that serves every window.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop.hpp"
#include "ui/host.hpp"

namespace zolm::platform {

struct WindowConfig {
    std::string title;
    // icon_size × icon_size RGBA pixels (see DesktopOptions); used by every window.
    std::vector<std::uint8_t> icon_rgba;
    int icon_size = 64;
    LinkLauncher launch_link;  // see DesktopOptions
};

// Each window's content: a ui::Runtime over the window, started at once (its first render waits
// in the window's queue until the page is ready).
ContentFactory runtime_content();

// Opens the first window showing `root` and runs until the last window has closed. Returns the
// process exit code: 0, or 1 when there is no display.
int run_application(WindowConfig first, ui::RootFactory root);

}  // namespace zolm::platform
