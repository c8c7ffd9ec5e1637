#pragma once
// The UI thread's loop on GLib's default main context, where GTK and WebKitGTK deliver their
// signals too: posted callbacks and timers run between them, never inside another callback.

#include <chrono>
#include <functional>
#include <memory>

#include "ui/host.hpp"

namespace zolm::platform {

class GlibLoop final : public ui::Loop {
  public:
    GlibLoop();
    // Pending callbacks and timers are dropped unrun.
    ~GlibLoop() override;
    GlibLoop(const GlibLoop&) = delete;
    GlibLoop& operator=(const GlibLoop&) = delete;

    // Callbacks run in the order they were posted, each after the current callback returns
    // (even when posted from the UI thread itself).
    void post(std::function<void()> fn) override;
    TimerId start_timer(std::chrono::milliseconds delay, std::function<void()> fn) override;
    // Unknown, fired and already cancelled ids are ignored.
    void cancel_timer(TimerId id) override;

    // Runs the main context until quit() is called.
    void run();
    void quit();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zolm::platform
