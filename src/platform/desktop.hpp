#pragma once
// The program's windows on one GLib main loop. Each window shows its own component tree (its
// WindowContent); the loop runs until the last window has closed.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "platform/glib_loop.hpp"
#include "platform/web_window.hpp"
#include "ui/host.hpp"

namespace zolm::platform {

// What a window shows and where its page events go: a ui::Runtime in the program (see
// application.hpp), a recorder in tests. Destroyed before its window.
class WindowContent {
  public:
    virtual ~WindowContent() = default;
    virtual void dispatch(const ui::PageEvent& event) = 0;
};

using ContentFactory =
    std::function<std::unique_ptr<WindowContent>(ui::Host& host, ui::RootFactory root)>;

// Hands an http(s) address to the system browser. The program passes the one link opener of its
// services; tests record the links instead.
using LinkLauncher = std::function<void(const std::string& url)>;

struct DesktopOptions {
    // The windows' icon: icon_size × icon_size pixels, 4 bytes each (R, G, B, A), rows top
    // down. Bytes that do not fit the size leave the windows without an icon.
    std::vector<std::uint8_t> icon_rgba;
    int icon_size = 64;
    ContentFactory content;
    // Required: create() refuses to start without it.
    LinkLauncher launch_link;
};

class Desktop {
  public:
    // An error when no link launcher is given or GTK finds no display. Creates the web views' data
    // folder (see webview_data_folder()).
    static Result<std::unique_ptr<Desktop>> create(DesktopOptions options);
    // Destroys the windows still open, each window's content first.
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    GlibLoop& loop();
    // Opens a window 1280 × 820 and gives it a content made from `request.root`.
    WebWindow& open_window(ui::WindowRequest request);
    std::size_t window_count() const;
    // Runs the loop until the last window has closed; returns at once when none is open.
    void run();

    struct Impl;

  private:
    // Only create() makes one.
    struct Key {
        explicit Key() = default;
    };

  public:
    Desktop(Key, std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace zolm::platform
