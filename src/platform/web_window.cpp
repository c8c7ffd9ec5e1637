/*
 * Shows one page in a GTK window and carries the traffic between it and the program. Scripts and
 * edits go through Impl::run, which queues them until the page reports that it is ready and drops
 * them once the window is closed or the page lost; results come back in evaluated. Messages from
 * the page arrive as strings on a WebKit signal, and on_message sorts them into readiness, seen
 * keys, events and links. The signal handlers hold bare pointers to Impl or to a folder pick, so
 * they are disconnected before those are freed.
 */
#include "platform/web_window.hpp"

#include <algorithm>
#include <climits>
#include <deque>
#include <utility>
#include <variant>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/utf8.hpp"
#include "platform/input_order.hpp"
#include "platform/page.hpp"
#include "platform/window_resources.hpp"
#include "ui/page_message.hpp"
#include "web_assets/web_assets.hpp"

namespace zolm::platform {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 820;

struct Script {
    std::string text;
    std::function<void(Result<std::string>)> done;  // empty: errors are only logged
};

// Lives until WebKit answers, which can be after the window has gone: it holds no pointer to
// the window, only a token that tells whether the window is still there.
struct Evaluation {
    std::weak_ptr<bool> alive;
    std::function<void(Result<std::string>)> done;
};

// Takes back the Evaluation that run released to WebKit, so it is freed on every path out. A
// cancelled script, or one whose window has gone, ends here without `done` being called.
void evaluated(GObject* source, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<Evaluation> evaluation(static_cast<Evaluation*>(data));
    GError* raw_error = nullptr;
    const GObjectPtr<JSCValue> value(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &raw_error));
    const GErrorPtr error(raw_error);
    if (error && g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
    if (evaluation->alive.expired()) return;
    if (!evaluation->done) {
        // A script whose last value cannot cross over (a node, a promise) still ran.
        if (error && !g_error_matches(error.get(), WEBKIT_JAVASCRIPT_ERROR,
                                      WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT)) {
            g_warning("page script failed: %s", error->message);
        }
        return;
    }
    if (error) {
        evaluation->done(Error{error->message});
        return;
    }
    // A value with no JSON form, such as undefined, gives a null string and is reported as the
    // text "null".
    const GCharPtr json(jsc_value_to_json(value.get(), 0));
    evaluation->done(std::string(json ? json.get() : "null"));
}

}  // namespace

struct WebWindow::Impl {
    WebWindow& self;
    ui::Loop& loop;
    const LinkLauncher& launch_link;
    WindowEvents events;

    GObjectPtr<GtkWidget> window;
    GObjectPtr<WebKitUserContentManager> content_manager;
    GObjectPtr<WebKitWebView> view;
    // Keeps a bare pointer to the view, so it is declared after the view and destroyed before it.
    std::unique_ptr<InputOrder> input;
    GObjectPtr<GCancellable> cancellable{g_cancellable_new()};
    // The only strong owner: evaluations hold weak references, so resetting this one marks the
    // window as gone for all of them at once.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // Scripts asked for before the page is ready, in the order they came.
    std::deque<Script> pending;
    // Set once by the page's first report and not taken back, even when the page is lost later.
    bool ready = false;
    bool closed = false;
    // The web process ended: the page and its nodes are gone, and the component tree cannot be
    // replayed into a fresh page, so edits and scripts are dropped from then on.
    bool page_lost = false;
    // Only the page's own load may pass the navigation policy, and only once.
    bool initial_load_pending = true;

    // One open folder dialog. Its response handler gets a bare pointer to this struct, so the
    // destructor disconnects the handler before the memory goes.
    struct FolderPick {
        Impl* owner;
        GObjectPtr<GtkFileChooserNative> dialog;
        std::function<void(std::optional<std::string>)> done;
        ~FolderPick() {
            if (dialog) g_signal_handlers_disconnect_by_data(dialog.get(), this);
        }
    };
    std::vector<std::unique_ptr<FolderPick>> picks;

    Impl(WebWindow& self_, const WindowResources& resources, WindowEvents events_)
        : self(self_),
          loop(resources.loop),
          launch_link(resources.launch_link),
          events(std::move(events_)) {}

    // The single way into the page. When the window is closed or the page lost, the script is
    // dropped together with its `done`, which is then not called.
    void run(Script script) {
        if (closed || page_lost) return;
        if (!ready) {
            pending.push_back(std::move(script));
            return;
        }
        auto evaluation = std::make_unique<Evaluation>(Evaluation{alive, std::move(script.done)});
        webkit_web_view_evaluate_javascript(
            view.get(), script.text.data(), static_cast<gssize>(script.text.size()), nullptr,
            nullptr, cancellable.get(), &evaluated, evaluation.release());
    }

    void page_ready() {
        if (ready) return;
        // Set before the queue is emptied, or run would put each script straight back into it.
        ready = true;
        for (auto& script : std::exchange(pending, {}))
            run(std::move(script));
    }

    void on_message(std::string_view text) {
        const auto message = ui::parse_page_message(text);
        if (!message) {
            g_warning("the page sent a message that is not one of its own");
            return;
        }
        if (std::holds_alternative<ui::PageReady>(*message)) {
            page_ready();
            // Key counting starts only now: a key handed over before the page listens would never
            // be reported, and clicks would wait for it in vain.
            input->page_ready();
        } else if (std::holds_alternative<ui::KeySeen>(*message)) {
            input->key_seen();
        } else if (const auto* event = std::get_if<ui::PageEvent>(&*message)) {
            if (events.page_event) events.page_event(*event);
        } else if (const auto* link = std::get_if<ui::LinkClick>(&*message)) {
            self.open_link(link->href);
        }
    }

    // The page never goes anywhere: only its own first load passes; a request for a new window
    // (a link with a target, window.open) goes to the browser instead.
    bool decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
        // Returning false leaves the decision about a response to WebKit's default handling.
        if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return false;
        auto* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        // `target` only views WebKit's string, hence the copy made for open_link below. A missing
        // address becomes an empty one, which matches neither case and is ignored.
        const std::string_view target = uri ? uri : "";
        if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && initial_load_pending &&
            target == kPageUri) {
            initial_load_pending = false;
            webkit_policy_decision_use(decision);
            return true;
        }
        // Ignored whatever the target is: an https address requested as a plain navigation goes
        // nowhere, while the same address requested as a new window is opened in the browser.
        webkit_policy_decision_ignore(decision);
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION && is_browser_link(target)) {
            self.open_link(std::string(target));
        }
        return true;
    }

    // Runs when GTK destroys the window other than through our destructor, which disconnects this
    // handler first; so events.closed reports a closing, not the deletion of the WebWindow.
    void on_destroyed() {
        if (closed) return;
        // Set first, so that calls made during the steps below already find the window closed.
        closed = true;
        pending.clear();
        g_cancellable_cancel(cancellable.get());
        close_pickers();
        if (events.closed) events.closed();
    }

    // Their callbacks belong to a component tree that is going away: they are dropped unrun.
    void close_pickers() {
        // The list is emptied before the dialogs are touched, so nothing that runs while they are
        // destroyed can find a pick in it.
        auto open = std::move(picks);
        picks.clear();
        for (const auto& pick : open) {
            g_signal_handlers_disconnect_by_data(pick->dialog.get(), pick.get());
            gtk_native_dialog_destroy(GTK_NATIVE_DIALOG(pick->dialog.get()));
        }
    }

    // Handlers that need state get `this` as their data, and disconnect finds them by that same
    // pointer: a handler connected with other data would outlive Impl.
    void connect();
    void disconnect() {
        if (window) g_signal_handlers_disconnect_by_data(window.get(), this);
        if (view) g_signal_handlers_disconnect_by_data(view.get(), this);
        if (content_manager) g_signal_handlers_disconnect_by_data(content_manager.get(), this);
    }
};

void WebWindow::Impl::connect() {
    g_signal_connect(window.get(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         static_cast<Impl*>(data)->on_destroyed();
                     }),
                     this);
    g_signal_connect(
        content_manager.get(), "script-message-received::zolm",
        G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
            JSCValue* value = webkit_javascript_result_get_js_value(result);
            // Only strings can be messages; any other value posted by a script is passed over
            // without a warning.
            if (!jsc_value_is_string(value)) return;
            const GCharPtr text(jsc_value_to_string(value));
            static_cast<Impl*>(data)->on_message(text ? text.get() : "");
        }),
        this);
    g_signal_connect(view.get(), "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) -> gboolean {
                         return static_cast<Impl*>(data)->decide_policy(decision, type);
                     }),
                     this);
    g_signal_connect(view.get(), "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                         // Should WebKit ever load the page without asking the policy, the
                         // first commit still closes the door behind it.
                         if (event == WEBKIT_LOAD_COMMITTED) {
                             static_cast<Impl*>(data)->initial_load_pending = false;
                         }
                     }),
                     this);
    // The page has no use for the engine's menu (reload, back, inspect).
    g_signal_connect(view.get(), "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                     this);
    g_signal_connect(
        view.get(), "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
            g_warning("the page's web process ended (reason %d)", static_cast<int>(reason));
            auto* impl = static_cast<Impl*>(data);
            // Both are needed: the flag makes run refuse new scripts, and the clearing drops those
            // still waiting for a page that will not report.
            impl->page_lost = true;
            impl->pending.clear();
        }),
        this);
}

WebWindow::WebWindow(const WindowResources& resources, const std::string& title,
                     WindowEvents events)
    : impl_(std::make_unique<Impl>(*this, resources, std::move(events))) {
    auto& impl = *impl_;
    impl.content_manager = adopt(webkit_user_content_manager_new());
    // The name must match the detail in "script-message-received::zolm", or the page's messages
    // would not reach on_message.
    webkit_user_content_manager_register_script_message_handler(impl.content_manager.get(), "zolm");
    // A related view brings its own context along; WebKit refuses to be given both.
    impl.view = retain(WEBKIT_WEB_VIEW(
        resources.related_view
            ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", resources.related_view, "settings",
                           resources.settings, "user-content-manager", impl.content_manager.get(),
                           nullptr)
            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", resources.context, "settings",
                           resources.settings, "user-content-manager", impl.content_manager.get(),
                           nullptr)));

    // Made before the page is loaded, since on_message uses it without a null check.
    impl.input = std::make_unique<InputOrder>(GTK_WIDGET(impl.view.get()), impl.loop);
    // GTK keeps its own reference to a toplevel window; retain adds ours, so the pointer stays
    // valid after the window has been destroyed.
    impl.window = retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    GtkWindow* window = GTK_WINDOW(impl.window.get());
    gtk_window_set_title(window, to_utf8_lossy(title).c_str());
    gtk_window_set_default_size(window, kWidth, kHeight);
    if (resources.icon) gtk_window_set_icon(window, resources.icon);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(impl.view.get()));

    // Connected before the load starts, so that neither its policy request nor the page's ready
    // message can be missed.
    impl.connect();
    const std::string html =
        page_html({web::runtime_js(), web::style_css(), web::page_scripts_js()});
    // decide_policy compares against the same kPageUri: under another address the page's own load
    // would be ignored.
    webkit_web_view_load_html(impl.view.get(), html.c_str(), std::string(kPageUri).c_str());
    gtk_widget_show_all(impl.window.get());
}

// The order matters. The token goes first so that late answers are dropped, and the handlers go
// before the window is destroyed, so the owner gets no closed event from a deletion it started. A
// window already destroyed by GTK is not destroyed again.
WebWindow::~WebWindow() {
    auto& impl = *impl_;
    impl.alive.reset();
    impl.disconnect();
    g_cancellable_cancel(impl.cancellable.get());
    impl.close_pickers();
    if (!impl.closed) {
        impl.closed = true;
        gtk_widget_destroy(impl.window.get());
    }
}

void WebWindow::apply_edits(const std::string& batch) {
    // `batch` is pasted in as the argument, so it must be a valid JavaScript expression: []
    // becomes window.__zolm.apply([]);
    impl_->run(Script{"window.__zolm.apply(" + batch + ");", {}});
}

void WebWindow::eval_script(const std::string& script) {
    impl_->run(Script{script, {}});
}

void WebWindow::evaluate(const std::string& script, std::function<void(Result<std::string>)> done) {
    impl_->run(Script{script, std::move(done)});
}

void WebWindow::set_title(const std::string& title) {
    if (impl_->closed) return;
    gtk_window_set_title(GTK_WINDOW(impl_->window.get()), to_utf8_lossy(title).c_str());
}

void WebWindow::open_window(ui::WindowRequest request) {
    if (impl_->closed || !impl_->events.open_window) return;
    impl_->events.open_window(std::move(request));
}

void WebWindow::copy_text(const std::string& text) {
    const std::string utf8 = to_utf8_lossy(text);
    // Uses the display's clipboard rather than the window's, so copying also works after the
    // window has closed.
    GtkClipboard* clipboard =
        gtk_clipboard_get_for_display(gdk_display_get_default(), GDK_SELECTION_CLIPBOARD);
    // GTK takes the length as a gint, hence the cap at INT_MAX.
    gtk_clipboard_set_text(clipboard, utf8.data(),
                           static_cast<gint>(std::min<std::size_t>(utf8.size(), INT_MAX)));
}

// Link clicks reported by the page and requests for new windows both end here, so this check
// covers both before the launcher is called.
void WebWindow::open_link(const std::string& url) {
    if (!is_browser_link(url)) {
        g_warning("refused to open a link that is not an http or https address");
        return;
    }
    impl_->launch_link(url);
}

void WebWindow::pick_folder(const std::string& title,
                            std::function<void(std::optional<std::string>)> done) {
    auto& impl = *impl_;
    if (impl.closed) return;
    auto pick = std::make_unique<Impl::FolderPick>();
    pick->owner = &impl;
    pick->done = std::move(done);
    pick->dialog = adopt(
        gtk_file_chooser_native_new(to_utf8_lossy(title).c_str(), GTK_WINDOW(impl.window.get()),
                                    GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr));
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(pick->dialog.get()), TRUE);
    g_signal_connect(
        pick->dialog.get(), "response",
        G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
            auto* raw = static_cast<Impl::FolderPick*>(data);
            auto& picks = raw->owner->picks;
            const auto it = std::find_if(picks.begin(), picks.end(),
                                         [&](const auto& p) { return p.get() == raw; });
            if (it == picks.end()) return;
            // Taken out of the list first: `done` may well ask for another folder. The dialog
            // is only unreferenced here (GTK still holds it for this signal), not destroyed.
            const std::unique_ptr<Impl::FolderPick> pick = std::move(*it);
            picks.erase(it);
            // Stays empty unless the user accepted and the choice has a local path, so `done`
            // hears of a cancelled dialog too.
            std::optional<std::string> folder;
            if (response == GTK_RESPONSE_ACCEPT) {
                const GCharPtr path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
                if (path) folder = path.get();
            }
            pick->done(std::move(folder));
        }),
        pick.get());
    // Fetched before the move leaves `pick` null. The pick is listed before the dialog is shown,
    // because the response handler ignores one it cannot find.
    auto* dialog = GTK_NATIVE_DIALOG(pick->dialog.get());
    impl.picks.push_back(std::move(pick));
    gtk_native_dialog_show(dialog);
}

WebKitWebView* WindowPeer::view(const WebWindow& window) {
    return window.impl_->view.get();
}

// True means the input order has taken the event and hands it to GTK itself, now or later, so the
// caller must not dispatch it as well.
bool WindowPeer::take_input(WebWindow& window, GdkEvent* event) {
    auto& impl = *window.impl_;
    if (impl.closed || !event->any.window) return false;
    // Null until the window is realized. Comparing toplevels accepts events of the view's child
    // windows and leaves those of dialogs and popups to the caller.
    GdkWindow* own = gtk_widget_get_window(impl.window.get());
    if (!own || gdk_window_get_toplevel(event->any.window) != own) return false;
    impl.input->offer(event);
    return true;
}

ui::Loop& WebWindow::loop() {
    return impl_->loop;
}

void WebWindow::close() {
    if (impl_->closed) return;
    // Only asks, as the window's close button does; `closed` changes when the destroy signal
    // arrives.
    gtk_window_close(GTK_WINDOW(impl_->window.get()));
}

bool WebWindow::page_ready() const {
    return impl_->ready;
}

bool WebWindow::closed() const {
    return impl_->closed;
}

}  // namespace zolm::platform
