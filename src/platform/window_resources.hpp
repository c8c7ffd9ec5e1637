#pragma once
// What every window shares with the others, handed from Desktop to each WebWindow, and what
// Desktop reads of its windows beyond their public interface.

#include <webkit2/webkit2.h>

#include "platform/desktop.hpp"
#include "platform/gobject_ptr.hpp"

namespace zolm::platform {

struct WindowResources {
    WebKitWebContext* context;  // one data folder for all windows
    // A view of another open window, whose web process the new view joins (null: none open).
    // All windows share one web process, so each further window costs only what its page needs.
    WebKitWebView* related_view;
    // One set of settings for every view, given at creation: a page of the shared web process
    // must not start with settings that differ from the process's (WebKit ends the process).
    WebKitSettings* settings;
    GdkPixbuf* icon;  // null: no icon
    ui::Loop& loop;
    const LinkLauncher& launch_link;
};

// What Desktop reads of its windows beyond the public interface.
struct WindowPeer {
    static WebKitWebView* view(const WebWindow& window);
    // Takes an event from the display when it is the window's (InputOrder hands it on or holds
    // it); false for another window's.
    static bool take_input(WebWindow& window, GdkEvent* event);
};

}  // namespace zolm::platform
