// The desktop window for real, on a virtual display (run_smoke.sh): edits and scripts reach the
// page in order once it is ready, the page's events and links come back, the page never navigates,
// the clipboard and a second window work, a click typed right after keys reaches the program
// after them even while it is slow, and the loop ends with the last window.
//
//   window_smoke OUT_DIR      writes OUT_DIR/window_smoke.png

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

#include "platform/application.hpp"
#include "platform/desktop.hpp"
#include "platform/gobject_ptr.hpp"
#include "platform/page.hpp"
#include "platform/window_resources.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace {

using namespace std::chrono_literals;
using zolm::platform::Desktop;
using zolm::platform::WebWindow;

// Stands where a window's component tree would be: remembers its window and the page's events,
// and is listed in `live` while its window is open.
struct Recorder final : zolm::platform::WindowContent {
    // Windows are listed in the order they open, so the steps find the first window at index 0 and
    // the second at index 1. The list is held by reference and must outlive the recorder.
    Recorder(WebWindow& w, std::vector<Recorder*>& l) : window(w), live(l) { live.push_back(this); }
    // Removing an entry shifts the later ones down. After the first window's recorder is gone, the
    // second would be found at index 0.
    ~Recorder() override { std::erase(live, this); }
    // The pause comes before the event is stored, so a step that polls `events` sees it no earlier
    // than `busy` after the call.
    void dispatch(const zolm::ui::PageEvent& event) override {
        // A busy program: the UI thread is this long away for every event.
        std::this_thread::sleep_for(busy);
        events.push_back(event);
    }
    WebWindow& window;
    std::vector<Recorder*>& live;
    std::vector<zolm::ui::PageEvent> events;
    std::chrono::milliseconds busy{0};
};

// A page on 127.0.0.1 that would load if the window let a navigation through; counts requests.
// The program's own content, listed in `live` while its window is open.
struct Listed final : zolm::platform::WindowContent {
    Listed(WebWindow& w, std::vector<WebWindow*>& l,
           std::unique_ptr<zolm::platform::WindowContent> c)
        : window(w), live(l), content(std::move(c)) {
        live.push_back(&window);
    }
    // The destructor body runs before the members are destroyed, so the window leaves the list
    // before its content is torn down.
    ~Listed() override { std::erase(live, &window); }
    void dispatch(const zolm::ui::PageEvent& event) override { content->dispatch(event); }
    WebWindow& window;
    std::vector<WebWindow*>& live;
    std::unique_ptr<zolm::platform::WindowContent> content;
};

// A real component tree, for the window that runs a ui::Runtime.
struct CounterProps {
    bool operator==(const CounterProps&) const = default;
};

// Renders a button and the count beside it. The handler outlives this call, so it captures the
// signal by copy, not by reference. The first render shows "0"; one click sets 0 + 1 and the next
// render shows "1", the text that components() polls for.
zolm::ui::Node counter(const CounterProps&) {
    using namespace zolm::ui;
    auto count = use_signal(0);
    return el("div")(el("button").cls("add").on_click(
                         [count](const Event&) { count.set(count.peek() + 1); })(text("Add")),
                     el("span").cls("count")(text(std::to_string(count.get()))));
}

// A tripwire for the navigation step: a real server that the page could reach, so a count of zero
// means that no request left the page. It answers on worker threads, and the signal handler holds
// its address, so the object has to stay in place while it serves.
class LocalPage {
  public:
    LocalPage() {
        GError* raw = nullptr;
        const auto loopback =
            zolm::platform::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The port
        // really taken comes back through `bound` and is kept for url().
        const auto any_port = zolm::platform::adopt(g_inet_socket_address_new(loopback.get(), 0));
        GSocketAddress* bound = nullptr;
        if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), any_port.get(),
                                           G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                           &bound, &raw)) {
            const zolm::platform::GErrorPtr error(raw);
            std::fprintf(stderr, "cannot listen: %s\n", error->message);
            std::exit(1);
        }
        const auto owned = zolm::platform::adopt(bound);
        port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(owned.get()));
        // Connected before the service starts, so that no connection can arrive without a handler
        // to count it.
        g_signal_connect(service_.get(), "run", G_CALLBACK(&LocalPage::serve), this);
        g_socket_service_start(service_.get());
    }
    // New connections stop first, then the handler goes, because its data pointer is this object.
    ~LocalPage() {
        g_socket_service_stop(service_.get());
        g_signal_handlers_disconnect_by_data(service_.get(), this);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/away"; }
    int requests() const { return requests_.load(); }

  private:
    // Runs on the service's own thread.
    static gboolean serve(GThreadedSocketService*, GSocketConnection* connection, GObject*,
                          gpointer data) {
        // Counted before anything is read, so a connection that sends nothing still shows up in
        // requests().
        static_cast<LocalPage*>(data)->requests_++;
        GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
        char buffer[4096];
        g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
        // The reply has no Content-Length; the end of the connection marks the end of the body, so
        // the close below is part of the answer.
        constexpr std::string_view kReply =
            "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n"
            "<p>navigated away</p>";
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
        g_output_stream_write_all(out, kReply.data(), kReply.size(), nullptr, nullptr, nullptr);
        g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
        // TRUE tells the signal that the connection has been handled and keeps further handlers
        // from running.
        return TRUE;
    }

    // The argument is the number of worker threads: at most two connections are served at once, as
    // many as the navigation step tries to cause.
    zolm::platform::GObjectPtr<GSocketService> service_{g_threaded_socket_service_new(2)};
    guint16 port_ = 0;
    // Atomic because the worker threads raise it while the loop's thread reads it.
    std::atomic<int> requests_{0};
};

// Runs the test as a chain: each step starts its work, returns to the loop, and the callback that
// sees the result starts the next step, from start() to closing(). A failed check does not throw,
// so a step tests `failed_` before it goes on. The callbacks keep `this`, so the object must live
// as long as the loop runs.
class Smoke {
  public:
    Smoke(Desktop& desktop, std::vector<Recorder*>& recorders, std::vector<std::string>& launched,
          std::vector<WebWindow*>& runtime_windows, std::filesystem::path out)
        : desktop_(desktop),
          recorders_(recorders),
          launched_(launched),
          runtime_windows_(runtime_windows),
          out_(std::move(out)) {}

    LocalPage local_page;

    bool failed() const { return failed_; }
    bool finished() const { return finished_; }

    // Reports and returns normally, even on failure. Several failed checks in a row each print a
    // line, but the windows are closed for the first one only. A caller that needs the condition
    // to hold must test `failed_` itself.
    void check(bool ok, const std::string& what) {
        if (ok) return;
        std::fprintf(stderr, "FAILED at \"%s\": %s\n", step_.c_str(), what.c_str());
        fail();
    }

    // Ends the run: every window closes, so Desktop::run returns.
    void fail() {
        if (failed_) return;
        failed_ = true;
        // Iterates over a copy: a recorder takes itself off the list when it is destroyed, which
        // would upset a loop over the list itself if closing a window led to that.
        for (auto* recorder : std::vector(recorders_))
            recorder->window.close();
        for (auto* window : std::vector(runtime_windows_))
            window->close();
    }

    // Names the step for the failure messages and restarts its 60 s allowance. A step that polls
    // without calling this again keeps using up the same allowance.
    void step(std::string name) {
        step_ = std::move(name);
        step_started_ = std::chrono::steady_clock::now();
        std::fprintf(stderr, "step: %s\n", step_.c_str());
    }

    // Looks once a second whether the step in hand has stalled, or the run is over its limit:
    // a busy machine makes a step slower, not failed. Every step takes well under a second on an
    // idle one, the whole run a few seconds.
    void watch() {
        // Returning without a new timer is how the watchdog ends. Once the outcome is settled it
        // must not report a stall.
        if (failed_ || finished_) return;
        const auto now = std::chrono::steady_clock::now();
        check(now - step_started_ < 60s, "no progress for 60 s");
        check(now - started_ < 240s, "the run took longer than 240 s");
        if (!failed_) desktop_.loop().start_timer(1s, [this] { watch(); });
    }

    // Polls every 20 ms; the watchdog bounds the wait.
    void wait_until(std::function<bool()> ready, std::function<void()> then) {
        // After a failure the wait is dropped without calling `then`, which ends the chain. A
        // condition that already holds runs `then` at once, inside this call. Otherwise each retry
        // comes from a fresh timer, so the stack does not grow. The timer's callback moves its
        // captures out and can therefore serve for one shot only.
        if (failed_) return;
        if (ready()) {
            then();
            return;
        }
        desktop_.loop().start_timer(
            20ms, [this, ready = std::move(ready), then = std::move(then)]() mutable {
                wait_until(std::move(ready), std::move(then));
            });
    }

    void after(std::chrono::milliseconds delay, std::function<void()> then) {
        desktop_.loop().start_timer(delay, [this, then = std::move(then)] {
            if (!failed_) then();
        });
    }

    // The script's value as JSON, or a failure.
    void evaluate(WebWindow& window, const std::string& script,
                  std::function<void(const nlohmann::json&)> then) {
        window.evaluate(script, [this, then = std::move(then)](zolm::Result<std::string> result) {
            if (failed_) return;
            // The message is built even when the script succeeded, so the error text is asked for
            // only when there is one.
            check(result.ok(), "script failed: " + (result.ok() ? "" : result.error()));
            if (!result.ok()) return;
            then(nlohmann::json::parse(result.value()));
        });
    }

    // Posted to the loop by main once the first window exists. In the edits, node 1 is the page's
    // root: "el" makes button 2, "tx" makes text 3, then 3 goes into 2 and 2 into 1. The paragraph
    // 4 with text 5 follows the same way. Later steps refer to these numbers.
    void start() {
        step("queue before the page is ready");
        Recorder& first = *recorders_.at(0);
        WebWindow& window = first.window;
        // Without this the step could pass without testing the queue at all, as the edits and the
        // script would go straight to a ready page.
        check(!window.page_ready(), "the page is ready before the loop ran");
        // Both wait in the queue: the click only finds the button when the edits ran first.
        window.apply_edits(R"([["el",2,"button",""],["at",2,"class","smoke-button"],)"
                           R"(["tx",3,"Press"],["in",2,3,0],["in",1,2,0],)"
                           R"(["el",4,"p",""],["tx",5,"before"],["in",4,5,0],["in",1,4,0]])");
        window.eval_script("document.querySelector('.smoke-button').click();");
        wait_until([&] { return !first.events.empty(); }, [this, &first] { clicked(first); });
    }

    void clicked(Recorder& first) {
        step("the click reaches the program");
        check(first.window.page_ready(), "events before the page reported ready");
        // Exactly one: a second event here would mean that the click was delivered twice, and
        // would also shift the indices that links() relies on.
        check(first.events.size() == 1, "one event expected");
        const auto& event = first.events.at(0);
        check(event.node == 2, "node " + std::to_string(event.node) + ", expected 2");
        check(event.type == "click", "type " + event.type);
        check(event.value.empty() && !event.checked && event.key.empty(), "event fields");
        if (failed_) return;

        step("a changed text reaches the page");
        // Text 5 changes from "before" to a string with quotes, a tag and characters outside
        // ASCII. It must come back as `&lt;b&gt;`, which shows that it was set as text and not
        // parsed as markup.
        first.window.apply_edits(R"([["st",5,"after — ✓ \"quoted\" <b>"]])");
        // The style sheet and the page scripts were installed when the document started.
        evaluate(first.window,
                 "[document.getElementById('zolm-root').innerHTML, innerWidth, innerHeight, "
                 "getComputedStyle(document.documentElement).getPropertyValue('--bg0').trim(), "
                 "window.__zolm_monitor_resize_init === true]",
                 [this, &first](const nlohmann::json& page) {
                     check(page.at(0) ==
                               "<button class=\"smoke-button\">Press</button>"
                               "<p>after — ✓ \"quoted\" &lt;b&gt;</p>",
                           "page holds " + page.at(0).dump());
                     check(page.at(1) == 1280 && page.at(2) == 820,
                           "the page is " + page.at(1).dump() + " × " + page.at(2).dump());
                     check(page.at(3) == "#0a0f1a", "style sheet: --bg0 is " + page.at(3).dump());
                     check(page.at(4) == true, "the page scripts did not run");
                     if (!failed_) navigation(first);
                 });
    }

    void navigation(Recorder& first) {
        step("the page never navigates");
        // Both would load a real page: a navigation of the window, and of a frame in it.
        first.window.eval_script("location.href = '" + local_page.url() + "';");
        // The `f.remove()` below relies on this top-level `const` still being visible to a later
        // script.
        first.window.eval_script("const f = document.createElement('iframe'); f.src = '" +
                                 local_page.url() + "'; document.body.appendChild(f);");
        // Nothing signals that a navigation did not happen, so the step waits a fixed time and
        // then looks at the request count.
        after(800ms, [this, &first] {
            check(local_page.requests() == 0, "the page reached " + local_page.url());
            evaluate(first.window,
                     "f.remove(); "
                     "location.href + ' ' + document.getElementById('zolm-root').childNodes.length",
                     [this, &first](const nlohmann::json& where) {
                         // The 2 counts the root's children, the button and the paragraph. A page
                         // that had been reloaded at the same address would have lost them.
                         check(where == std::string(zolm::platform::kPageUri) + " 2",
                               "page is " + where.dump());
                         if (!failed_) links(first);
                     });
        });
    }

    void links(Recorder& first) {
        step("links go to the browser, http and https only");
        first.window.apply_edits(
            R"([["el",6,"a",""],["at",6,"href","file:///etc/passwd"],["tx",7,"local"],)"
            R"(["in",6,7,0],["in",1,6,0],)"
            R"(["el",8,"a",""],["at",8,"href","https://example.com/docs?x=1&y=%20"],)"
            R"(["tx",9,"docs"],["in",8,9,0],["in",1,8,0]])");
        first.window.eval_script(
            "document.querySelector('a[href^=\"file\"]').click();"
            "document.querySelector('a[href^=\"https\"]').click();");
        // The page's messages arrive in order: by the time the second link is launched, the
        // first one has been refused.
        wait_until(
            [&] { return first.events.size() >= 3 && !launched_.empty(); },
            [this, &first] {
                // Index 0 is still the button's click from the first step, so the two link clicks
                // are at 1 and 2, making the three events waited for above.
                check(first.events.at(1).node == 6 && first.events.at(2).node == 8,
                      "link clicks as events on their nodes");
                // Comparing the whole list catches a launched file link as an extra entry, and
                // also an address whose `&` or `%20` was changed on the way.
                check(launched_ == std::vector<std::string>{"https://example.com/docs?x=1&y=%20"},
                      "launched " + nlohmann::json(launched_).dump());
                evaluate(first.window, "location.href",
                         [this, &first](const nlohmann::json& where) {
                             check(where == std::string(zolm::platform::kPageUri),
                                   "page is " + where.dump());
                             if (!failed_) clipboard(first);
                         });
            });
    }

    void clipboard(Recorder& first) {
        step("copy goes to the desktop clipboard");
        const std::string text = "zolm — clipboard ✓";
        first.window.copy_text(text);
        GtkClipboard* clipboard =
            gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
        // This call runs the main loop while it waits, so timers and page messages can be handled
        // before it returns. It gives null when the clipboard holds no text, hence the test of
        // `read` before the comparison.
        const zolm::platform::GCharPtr read(gtk_clipboard_wait_for_text(clipboard));
        check(read && text == read.get(), "clipboard holds something else");
        if (!failed_) screenshot(first);
    }

    void screenshot(Recorder& first) {
        step("screenshot");
        first.window.set_title("Zolm Monitor — smoke");
        // Let the page paint its last change first.
        after(500ms, [this, &first] {
            const auto shot = (out_ / "window_smoke.png").string();
            // A picture left by an earlier run would otherwise satisfy the check in
            // screenshot_taken().
            std::filesystem::remove(shot);
            const char* argv[] = {"import", "-window", "root", shot.c_str(), nullptr};
            GError* raw = nullptr;
            auto child =
                zolm::platform::adopt(g_subprocess_newv(argv, G_SUBPROCESS_FLAGS_NONE, &raw));
            const zolm::platform::GErrorPtr error(raw);
            check(child != nullptr, "cannot start import");
            if (failed_) return;
            // Waited for on the loop, so the windows stay live while import reads them.
            auto* raw_child = child.release();
            g_subprocess_wait_check_async(
                raw_child, nullptr,
                +[](GObject* source, GAsyncResult* result, gpointer data) {
                    const auto owned = zolm::platform::adopt(G_SUBPROCESS(source));
                    auto& smoke = *static_cast<Smoke*>(data);
                    GError* raw_error = nullptr;
                    // False when import could not be waited for, exited with a non-zero code or
                    // was killed by a signal.
                    const bool ok = g_subprocess_wait_check_finish(owned.get(), result, &raw_error);
                    const zolm::platform::GErrorPtr wait_error(raw_error);
                    smoke.check(ok, "import failed");
                    smoke.screenshot_taken();
                },
                this);
        });
    }

    void screenshot_taken() {
        if (failed_) return;
        const auto shot = out_ / "window_smoke.png";
        // The order matters: file_size throws for a file that does not exist. An empty file counts
        // as no screenshot.
        check(std::filesystem::exists(shot) && std::filesystem::file_size(shot) > 0,
              "no screenshot");
        if (!failed_) second_window();
    }

    void second_window() {
        step("a second window with its own content");
        Recorder& first = *recorders_.at(0);
        // The request has no root, so main's content factory makes another Recorder. It must be
        // listed by the time this call returns, since the next line looks for it.
        first.window.open_window(zolm::ui::WindowRequest{"Second", {}});
        check(desktop_.window_count() == 2 && recorders_.size() == 2, "no second window");
        if (failed_) return;
        Recorder& second = *recorders_.at(1);
        second.window.apply_edits(R"([["el",2,"input",""],["in",1,2,0]])");
        // Setting `value` from a script fires no event, so the script sends one itself. It bubbles
        // so that a listener further up the page can hear it.
        second.window.eval_script(
            "const i = document.querySelector('input'); i.value = 'typed';"
            "i.dispatchEvent(new Event('input', {bubbles: true}));");
        wait_until([&] { return !second.events.empty(); },
                   [this, &first, &second] {
                       const auto& event = second.events.at(0);
                       check(event.node == 2 && event.type == "input" && event.value == "typed",
                             "input event " + event.type + " " + event.value);
                       // Three is what the first window had after links(): one button click and
                       // two link clicks. Both windows use node 2, so a mixed-up delivery could
                       // not be told from the node number.
                       check(first.events.size() == 3, "the first window saw the second's event");
                       if (!failed_) typing_then_click(second);
                   });
    }

    // Keys typed quickly and a click right after them, as the display delivers them, while the
    // program is slow to handle each event: the click reaches the program after every key.
    void typing_then_click(Recorder& second) {
        step("a click comes after the keys typed before it");
        second.window.apply_edits(R"([["el",3,"button",""],["tx",4,"Apply"],["in",3,4,0],)"
                                  R"(["in",1,3,0]])");
        // Empties and focuses the field, then returns the button's centre relative to the page's
        // visible area. A button at x = 100 that is 60 wide gives 130.
        evaluate(second.window,
                 "(() => { const i = document.querySelector('input'); i.value = ''; i.focus(); "
                 "const r = document.querySelector('button').getBoundingClientRect(); "
                 "return [r.x + r.width / 2, r.y + r.height / 2]; })()",
                 [this, &second](const nlohmann::json& at) {
                     second.events.clear();
                     // With one event for each of the 19 characters, the program is busy for at
                     // least 19 × 40 = 760 ms, ample time for a click to overtake the keys if the
                     // order were not kept.
                     second.busy = 40ms;
                     type_and_click(second.window, kTyped, at.at(0).get<double>(),
                                    at.at(1).get<double>());
                     wait_until(
                         [&second] {
                             return std::any_of(second.events.begin(), second.events.end(),
                                                [](const auto& e) { return e.type == "click"; });
                         },
                         [this, &second] { typed_then_clicked(second); });
                 });
    }

    void typed_then_clicked(Recorder& second) {
        second.busy = 0ms;
        std::string value_at_click;
        // Keeps the last value reported before the first click. If the click came after six keys,
        // this would be "orders" and the check would fail; with no input event before it, it stays
        // empty and fails too.
        for (const auto& event : second.events) {
            if (event.type == "click") break;
            if (event.type == "input") value_at_click = event.value;
        }
        check(value_at_click == kTyped,
              "the click came when the field held \"" + value_at_click + "\"");
        if (!failed_) components();
    }

    // Puts the key presses and releases of `typed`, then a press and release of the first button
    // at (x, y) of the view, into the display's queue at once, as a quick user's would be.
    static void type_and_click(WebWindow& window, std::string_view typed, double x, double y) {
        GtkWidget* view = GTK_WIDGET(zolm::platform::WindowPeer::view(window));
        // Key events are addressed to the top-level window below, which passes them to the focused
        // widget, so the view has to have the focus first.
        gtk_widget_grab_focus(view);
        GdkDisplay* display = gtk_widget_get_display(view);
        GdkSeat* seat = gdk_display_get_default_seat(display);
        GdkWindow* top = gtk_widget_get_window(gtk_widget_get_toplevel(view));
        GdkWindow* own = gtk_widget_get_window(view);
        guint32 time = 1000;
        // gdk_event_put queues a copy, so the event is freed here. Freeing it also drops the
        // window reference that the event's maker took with g_object_ref.
        auto put = [&](GdkEvent* event, GdkDevice* device) {
            gdk_event_set_device(event, device);
            gdk_event_set_source_device(event, device);
            gdk_event_put(event);
            gdk_event_free(event);
        };
        for (const char c : typed) {
            // One byte is taken as one character, which holds while `typed` is plain ASCII.
            const guint keyval = gdk_unicode_to_keyval(static_cast<guint32>(c));
            GdkKeymapKey* keys = nullptr;
            gint count = 0;
            gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                              &count);
            // Uses the first key that yields the character, or code 0 when the keymap has none. No
            // modifier state is set; the character itself travels in `keyval`.
            const guint16 code = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
            g_free(keys);
            for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
                GdkEvent* key = gdk_event_new(type);
                key->key.window = GDK_WINDOW(g_object_ref(top));
                key->key.time = ++time;
                key->key.keyval = keyval;
                key->key.hardware_keycode = code;
                put(key, gdk_seat_get_keyboard(seat));
            }
        }
        gint root_x = 0;
        gint root_y = 0;
        gdk_window_get_root_coords(own, static_cast<gint>(x), static_cast<gint>(y), &root_x,
                                   &root_y);
        // Unlike the keys, these go to the view's own window, as x and y are relative to it. The
        // times continue the count from the keys, so the click is the latest of the events.
        for (const GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
            GdkEvent* button = gdk_event_new(type);
            button->button.window = GDK_WINDOW(g_object_ref(own));
            button->button.time = ++time;
            button->button.x = x;
            button->button.y = y;
            button->button.x_root = root_x;
            button->button.y_root = root_y;
            button->button.button = 1;
            // The state describes the moment just before the event: no button is down before the
            // press, and button 1 is down before the release.
            button->button.state = type == GDK_BUTTON_RELEASE ? GDK_BUTTON1_MASK : 0;
            put(button, gdk_seat_get_pointer(seat));
        }
    }

    static constexpr std::string_view kTyped = "orders-20240115.csv";

    void components() {
        step("a component tree renders and handles its click");
        Recorder& first = *recorders_.at(0);
        first.window.open_window(zolm::ui::WindowRequest{
            "Counter", [] { return zolm::ui::component(&counter, CounterProps{}); }});
        check(runtime_windows_.size() == 1, "no window with a runtime");
        if (failed_) return;
        WebWindow& window = *runtime_windows_.at(0);
        // Sent before the page is ready, so it has to wait in the queue behind the tree's first
        // render; otherwise there would be no button to click.
        window.eval_script("document.querySelector('.add').click();");
        const auto count = "document.querySelector('.count').textContent";
        wait_until(
            [&] { return window.page_ready(); },
            [this, &window, count] { poll_text(window, count, "1", [this] { closing(); }); });
    }

    // Reads `expression` until it gives `expected` (the click's render comes a moment later).
    void poll_text(WebWindow& window, std::string expression, std::string expected,
                   std::function<void()> then) {
        // Asks again after each mismatch with no limit of its own; the step's 60 s allowance
        // bounds it. The value is compared as a JSON string, so "1" matches but the number 1 would
        // not.
        evaluate(window, expression,
                 [this, &window, expression, expected, then](const nlohmann::json& value) {
                     if (value == expected) {
                         then();
                         return;
                     }
                     after(20ms, [this, &window, expression, expected, then] {
                         poll_text(window, expression, expected, then);
                     });
                 });
    }

    void closing() {
        step("the loop ends with the last window");
        // The two recorder windows and the one with the component tree.
        check(desktop_.window_count() == 3, "three windows expected");
        recorders_.at(0)->window.close();
        // Index 1 is still right here only because the first window's recorder stays listed after
        // close() until the loop gets to it.
        recorders_.at(1)->window.close();
        // Closed windows go away from the loop; the desktop keeps running for the last one.
        wait_until([this] { return desktop_.window_count() == 1; },
                   [this] {
                       // Set before the last close, since that close ends the loop and main then
                       // reads the flag.
                       finished_ = true;
                       runtime_windows_.at(0)->close();
                   });
    }

  private:
    Desktop& desktop_;
    std::vector<Recorder*>& recorders_;
    std::vector<std::string>& launched_;
    std::vector<WebWindow*>& runtime_windows_;
    std::filesystem::path out_;
    std::string step_ = "start";
    // Declared before `step_started_`, which is initialised from it; members are initialised in
    // the order they are declared.
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point step_started_ = started_;
    bool failed_ = false;
    // Kept apart from `failed_` because a loop that ends early leaves both false, and main must
    // treat that as a failure too.
    bool finished_ = false;
};

// 64 × 64, a diagonal blend, so the icon is visibly not a blank square.
std::vector<std::uint8_t> test_icon() {
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Four bytes a pixel, row by row, 64 × 64 × 4 = 16384 in total. The largest product is
            // 63 × 4 = 252, so it fits a byte. The pixel at x = 10, y = 20 becomes 40, 80, 200,
            // 255.
            rgba.insert(rgba.end(), {static_cast<std::uint8_t>(x * 4),
                                     static_cast<std::uint8_t>(y * 4), 200, 255});
        }
    }
    return rgba;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_smoke OUT_DIR\n");
        return 2;
    }
    // Declared before the desktop, and so destroyed after it: window content that is freed late
    // still finds the lists it removes itself from.
    std::vector<Recorder*> recorders;
    std::vector<std::string> launched;

    zolm::platform::DesktopOptions options;
    options.icon_rgba = test_icon();
    options.icon_size = 64;
    std::vector<WebWindow*> runtime_windows;
    // A window with a root gets the program's own content (a ui::Runtime), the others a recorder.
    options.content =
        [&](zolm::ui::Host& host,
            zolm::ui::RootFactory root) -> std::unique_ptr<zolm::platform::WindowContent> {
        // Throws std::bad_cast if the host is not a WebWindow, since the cast is to a reference.
        auto& window = dynamic_cast<WebWindow&>(host);
        if (root) {
            return std::make_unique<Listed>(
                window, runtime_windows, zolm::platform::runtime_content()(host, std::move(root)));
        }
        return std::make_unique<Recorder>(window, recorders);
    };
    // Records the address instead of starting a browser; links() compares this list.
    options.launch_link = [&](const std::string& url) { launched.push_back(url); };
    auto created = Desktop::create(std::move(options));
    if (!created) {
        std::fprintf(stderr, "%s\n", created.error().c_str());
        return 1;
    }
    Desktop& desktop = *created.value();
    const auto data = zolm::platform::webview_data_folder();
    // Fails when XDG_DATA_HOME is not set, so a run has to name its own data folder. The folder
    // must already exist at this point, after the desktop is created and before a window opens.
    if (const char* base = std::getenv("XDG_DATA_HOME");
        !base || data != std::filesystem::path(base) / "Zolm Monitor" ||
        !std::filesystem::is_directory(data)) {
        std::fprintf(stderr, "FAILED: the web view's data folder is %s\n", data.c_str());
        return 1;
    }

    Smoke smoke(desktop, recorders, launched, runtime_windows, argv[1]);
    // Opened before the loop runs, so the recorder that start() takes from index 0 is there.
    desktop.open_window(zolm::ui::WindowRequest{"Zolm Monitor smoke", {}});
    // Posted so that the first step runs inside the loop. The captured objects live on this stack
    // frame until run() has returned.
    desktop.loop().post([&] {
        smoke.watch();
        smoke.start();
    });
    desktop.run();

    // Windows left behind unfreed would show here as a count above zero.
    smoke.check(desktop.window_count() == 0, "windows remain after the loop ended");
    if (smoke.failed() || !smoke.finished()) return 1;
    std::fprintf(stderr, "window smoke passed\n");
    return 0;
}
