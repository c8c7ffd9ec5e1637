#pragma once
// One desktop window: a GTK window holding a web view that shows the page (see page.hpp) and
// carries edits and scripts into it and the page's messages out.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "ui/host.hpp"

namespace zolm::platform {

struct WindowResources;
struct WindowPeer;

// What the window's owner learns of it. Every call comes on the UI thread.
struct WindowEvents {
    // A DOM event from the page.
    std::function<void(const ui::PageEvent&)> page_event;
    // Host::open_window from this window's components.
    std::function<void(ui::WindowRequest)> open_window;
    // The window has closed (its close button or close()). The owner destroys the object later,
    // from the loop: this runs inside GTK's destroy signal.
    std::function<void()> closed;
};

class WebWindow final : public ui::Host {
  public:
    // Shows the window at once; the page loads in the background. Made by Desktop.
    WebWindow(const WindowResources& resources, const std::string& title, WindowEvents events);
    ~WebWindow() override;
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // Edits and scripts wait in one queue until the page runtime reports ready, then run in the
    // order they came. Nothing runs once the window has closed.
    void apply_edits(const std::string& batch) override;
    void eval_script(const std::string& script) override;
    void set_title(const std::string& title) override;
    void open_window(ui::WindowRequest request) override;
    // The desktop clipboard (GTK's), not the page's navigator.clipboard.
    void copy_text(const std::string& text) override;
    // http and https links only, in the system browser; anything else is refused and logged
    // without its text (links may carry tokens).
    void open_link(const std::string& url) override;
    // `done` is never called once the window has gone.
    void pick_folder(const std::string& title,
                     std::function<void(std::optional<std::string>)> done) override;
    ui::Loop& loop() override;

    // Like eval_script, and `done` receives the JSON text of the script's value ("null" for
    // undefined) or the script's error. Never called once the window has gone.
    void evaluate(const std::string& script, std::function<void(Result<std::string>)> done);

    // As the window's close button does.
    void close();
    bool page_ready() const;
    bool closed() const;

    struct Impl;

  private:
    friend struct WindowPeer;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zolm::platform
