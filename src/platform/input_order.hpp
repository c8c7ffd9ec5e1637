#pragma once
// Keeps a window's input in the order the user made it. WebKit hands the page key events and
// pointer events on two separate queues, each sending its next event only once the page has
// answered the one before: while the page or the UI thread is busy, keys typed quickly wait
// behind one another, and a click made after them goes out at once and overtakes them (its
// handler would see a field without its last characters). So while keys handed to the page have
// not all been seen there (the page runtime reports each key event it sees), a button event
// waits, and the pointer and key events after it wait behind it; all go on in their order.

#include <chrono>
#include <deque>
#include <memory>

#include <gtk/gtk.h>

#include "ui/host.hpp"

namespace zolm::platform {

class InputOrder {
  public:
    // `view` is the web view that the window's keys go to.
    InputOrder(GtkWidget* view, ui::Loop& loop);
    ~InputOrder();
    InputOrder(const InputOrder&) = delete;
    InputOrder& operator=(const InputOrder&) = delete;

    // An event of this window from the display: handed on to GTK now, or held back.
    void offer(GdkEvent* event);
    // From the page's first report on: the keys it is handed are counted until it sees them.
    void page_ready();
    // The page saw one key event.
    void key_seen();

  private:
    struct EventFree {
        void operator()(GdkEvent* event) const { gdk_event_free(event); }
    };
    using EventPtr = std::unique_ptr<GdkEvent, EventFree>;

    bool keys_in_flight();
    void hand_on(GdkEvent* event);
    void release();
    void watch();

    GtkWidget* view_;
    ui::Loop& loop_;
    std::deque<EventPtr> held_;
    unsigned unseen_keys_ = 0;
    // When the page last took a key or reported one: a count that has not moved for a while is
    // not waited on any longer (a key an input method kept, or one the page never saw).
    std::chrono::steady_clock::time_point key_news_;
    bool counting_ = false;
    bool releasing_ = false;
    ui::Loop::TimerId timer_ = 0;
};

}  // namespace zolm::platform
