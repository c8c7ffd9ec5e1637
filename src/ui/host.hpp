#pragma once
// What a window's component tree needs of the world around it. Two implementations: the desktop
// window (src/platform) and the in-memory test host (src/ui/testing).

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ui/edit_batch.hpp"

namespace zolm::ui {

class Node;

// The UI thread's loop: callbacks posted from any thread, and timers.
class Loop {
  public:
    using TimerId = std::uint64_t;
    virtual ~Loop() = default;
    // Runs `fn` on the UI thread soon. Callable from any thread.
    virtual void post(std::function<void()> fn) = 0;
    // Runs `fn` once on the UI thread after `delay`. UI thread only.
    virtual TimerId start_timer(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
    virtual void cancel_timer(TimerId id) = 0;
};

// One DOM event as the page reports it.
struct PageEvent {
    NodeId node = 0;
    std::string type;
    std::string value;
    bool checked = false;
    std::string key;
};

// The root of a window's component tree, built when the window opens.
using RootFactory = std::function<Node()>;

struct WindowRequest {
    std::string title;
    RootFactory root;
};

class Host {
  public:
    virtual ~Host() = default;
    // One batch of edits (EditBatch's JSON). Applied in order with the scripts; both wait until
    // the page has loaded.
    virtual void apply_edits(const std::string& batch) = 0;
    virtual void eval_script(const std::string& script) = 0;
    virtual void set_title(const std::string& title) = 0;
    virtual void open_window(WindowRequest request) = 0;
    virtual void copy_text(const std::string& text) = 0;
    virtual void open_link(const std::string& url) = 0;
    // Asks the user for a folder in a dialog titled `title`; `done` runs on the UI thread with
    // none when cancelled.
    virtual void pick_folder(const std::string& title,
                             std::function<void(std::optional<std::string>)> done) = 0;
    virtual Loop& loop() = 0;
};

}  // namespace zolm::ui
