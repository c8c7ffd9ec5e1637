#pragma once
// What every window shares with the others, handed from Desktop to each WebWindow.

#include <webkit2/webkit2.h>

#include "platform/desktop.hpp"
#include "platform/gobject_ptr.hpp"

namespace zolm::platform {

struct WindowParts {
    WebKitWebContext* context;  // one web process pool and data folder for all windows
    GdkPixbuf* icon;            // null: no icon
    ui::Loop& loop;
    const LinkLauncher& launch_link;
};

}  // namespace zolm::platform
