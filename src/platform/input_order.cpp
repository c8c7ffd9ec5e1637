#include "platform/input_order.hpp"

#include <utility>

namespace zolm::platform {

namespace {

// How long a key the page has not reported is waited for; under load a key takes a moment,
// never this long.
constexpr auto kKeyWait = std::chrono::seconds(2);
// How often held events are looked at while nothing reports (the wait above may be over).
constexpr auto kWatch = std::chrono::milliseconds(250);

enum class Kind { Key, Button, Motion, Other };

Kind kind_of(const GdkEvent* event) {
    switch (event->type) {
        case GDK_KEY_PRESS:
        case GDK_KEY_RELEASE:
            return Kind::Key;
        case GDK_BUTTON_PRESS:
        case GDK_2BUTTON_PRESS:
        case GDK_3BUTTON_PRESS:
        case GDK_BUTTON_RELEASE:
            return Kind::Button;
        case GDK_MOTION_NOTIFY:
            return Kind::Motion;
        default:
            return Kind::Other;
    }
}

}  // namespace

InputOrder::InputOrder(GtkWidget* view, ui::Loop& loop) : view_(view), loop_(loop) {}

InputOrder::~InputOrder() {
    if (timer_) loop_.cancel_timer(timer_);
}

void InputOrder::offer(GdkEvent* event) {
    const Kind kind = kind_of(event);
    if (kind == Kind::Other || (held_.empty() && (kind != Kind::Button || !keys_in_flight()))) {
        hand_on(event);
        return;
    }
    // Only where the pointer went last matters of the moves made meanwhile.
    if (kind == Kind::Motion && !held_.empty() && held_.back()->type == GDK_MOTION_NOTIFY) {
        held_.back().reset(gdk_event_copy(event));
    } else {
        held_.emplace_back(gdk_event_copy(event));
    }
    if (!timer_) watch();
}

void InputOrder::page_ready() {
    counting_ = true;
}

void InputOrder::key_seen() {
    if (unseen_keys_ > 0) --unseen_keys_;
    key_news_ = std::chrono::steady_clock::now();
    release();
}

bool InputOrder::keys_in_flight() {
    if (unseen_keys_ > 0 && std::chrono::steady_clock::now() - key_news_ > kKeyWait) {
        unseen_keys_ = 0;
    }
    return unseen_keys_ > 0;
}

void InputOrder::hand_on(GdkEvent* event) {
    // A key goes to the page only through the view, and only once the page listens.
    if (kind_of(event) == Kind::Key && counting_ && gtk_widget_is_focus(view_)) {
        ++unseen_keys_;
        key_news_ = std::chrono::steady_clock::now();
    }
    gtk_main_do_event(event);
}

void InputOrder::release() {
    if (releasing_) return;  // a handler of a released event offered more: this loop goes on
    releasing_ = true;
    while (!held_.empty()) {
        const Kind kind = kind_of(held_.front().get());
        if (kind == Kind::Button && keys_in_flight()) break;
        EventPtr event = std::move(held_.front());
        held_.pop_front();
        // WebKit leaves out the press that GDK sends ahead of a double or triple press, seeing
        // the latter next in GDK's queue; held here, the latter is not there to see.
        if (event->type == GDK_BUTTON_PRESS && !held_.empty() &&
            (held_.front()->type == GDK_2BUTTON_PRESS ||
             held_.front()->type == GDK_3BUTTON_PRESS)) {
            continue;
        }
        hand_on(event.get());
    }
    releasing_ = false;
}

void InputOrder::watch() {
    timer_ = loop_.start_timer(kWatch, [this] {
        timer_ = 0;
        release();
        if (!held_.empty()) watch();
    });
}

}  // namespace zolm::platform
