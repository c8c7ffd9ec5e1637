/*
 * Keeps the program's windows in one list and routes display events, page events and closings
 * through it. open_window pairs a WebWindow with a content; page events go to that content, and a
 * closing is posted to the loop, where remove destroys the pair and quits the loop after the last
 * one. The web context, settings and icon are made once in create and shared by the windows. The
 * list has no lock, so it belongs to the thread that runs the loop.
 */
#include "platform/desktop.hpp"

#include <algorithm>
#include <utility>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "platform/gobject_ptr.hpp"
#include "platform/page.hpp"
#include "platform/rendering.hpp"
#include "platform/window_resources.hpp"

namespace zolm::platform {

namespace {

GObjectPtr<GdkPixbuf> make_icon(const std::vector<std::uint8_t>& rgba, int size) {
    // Bounded so that the size check below cannot overflow.
    if (size <= 0 || size > 1024) return {};
    const auto side = static_cast<std::size_t>(size);
    if (rgba.size() != side * side * 4) return {};
    // g_bytes_new copies the pixels, so the pixbuf does not depend on the caller's vector. Each
    // row takes size * 4 bytes, 256 for a 64-pixel icon.
    const GBytesPtr bytes(g_bytes_new(rgba.data(), rgba.size()));
    return adopt(
        gdk_pixbuf_new_from_bytes(bytes.get(), GDK_COLORSPACE_RGB, TRUE, 8, size, size, size * 4));
}

GObjectPtr<WebKitWebContext> make_web_context() {
    const auto root = webview_data_folder();
    const auto cache = root / "cache";
    // Cookies and local storage are nobody else's business.
    g_mkdir_with_parents(root.c_str(), 0700);
    const auto manager = adopt(webkit_website_data_manager_new(
        "base-data-directory", root.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    return adopt(webkit_web_context_new_with_website_data_manager(manager.get()));
}

GObjectPtr<WebKitSettings> make_web_settings(Rendering rendering) {
    auto settings = adopt(webkit_settings_new());
    if (rendering == Rendering::Software) {
        webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);
    return settings;
}

}  // namespace

struct Desktop::Impl {
    // Every event from the display comes here first: an event of a window goes through that
    // window's InputOrder, any other straight on to GTK.
    static void on_display_event(GdkEvent* event, gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        for (const auto& entry : impl->windows) {
            if (entry->window && WindowPeer::take_input(*entry->window, event)) return;
        }
        gtk_main_do_event(event);
    }

    // First member, last destroyed: the windows' contents cancel their timers on the way out.
    GlibLoop loop;
    ContentFactory make_content;
    LinkLauncher launch_link;
    GObjectPtr<WebKitWebContext> context;
    GObjectPtr<WebKitSettings> settings;
    GObjectPtr<GdkPixbuf> icon;

    struct Entry {
        std::unique_ptr<WebWindow> window;
        std::unique_ptr<WindowContent> content;  // destroyed before the window: see destroy()
    };
    // Held through pointers so that an Entry keeps its address when the vector grows; the window
    // callbacks hold that address.
    std::vector<std::unique_ptr<Entry>> windows;
    // True only while run() is in the loop, so remove() does not quit a loop that is not running.
    bool running = false;

    // The content was built on the window as its host, so it must go while the window still
    // exists.
    static void destroy(std::unique_ptr<Entry> entry) {
        entry->content.reset();
        entry->window.reset();
    }

    // An entry that is no longer listed is ignored. The entry leaves the list before its
    // destruction, so events arriving meanwhile do not find a half-destroyed window.
    void remove(Entry* entry) {
        const auto it = std::find_if(windows.begin(), windows.end(),
                                     [&](const auto& e) { return e.get() == entry; });
        if (it == windows.end()) return;
        auto owned = std::move(*it);
        windows.erase(it);
        destroy(std::move(owned));
        if (windows.empty() && running) loop.quit();
    }
};

Result<std::unique_ptr<Desktop>> Desktop::create(DesktopOptions options) {
    if (!options.launch_link) return Error{"no link launcher to open links with"};
    if (!gtk_init_check(nullptr, nullptr)) return Error{"no display to open a window on"};
    auto impl = std::make_unique<Impl>();
    impl->make_content = std::move(options.content);
    impl->launch_link = std::move(options.launch_link);
    impl->context = make_web_context();
    impl->settings = make_web_settings(rendering_for_this_machine());
    impl->icon = make_icon(options.icon_rgba, options.icon_size);
    // GDK keeps this raw pointer; it stays valid because moving the unique_ptr into the Desktop
    // does not move the Impl itself.
    gdk_event_handler_set(&Impl::on_display_event, impl.get(), nullptr);
    return std::make_unique<Desktop>(Key{}, std::move(impl));
}

Desktop::Desktop(Key, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Desktop::~Desktop() {
    // Straight to GTK again, as gtk_init set it.
    gdk_event_handler_set(
        +[](GdkEvent* event, gpointer) { gtk_main_do_event(event); }, nullptr, nullptr);
    // Emptying the list first means that a callback during the destruction finds no entry in it.
    auto windows = std::move(impl_->windows);
    impl_->windows.clear();
    for (auto& entry : windows)
        Impl::destroy(std::move(entry));
}

GlibLoop& Desktop::loop() {
    return impl_->loop;
}

WebWindow& Desktop::open_window(ui::WindowRequest request) {
    auto& impl = *impl_;
    auto entry = std::make_unique<Impl::Entry>();
    Impl::Entry* raw = entry.get();
    WindowEvents events;
    events.page_event = [raw](const ui::PageEvent& event) {
        // Null until make_content returns, and for good when no factory was given; page events are
        // dropped then.
        if (raw->content) raw->content->dispatch(event);
    };
    events.open_window = [this](ui::WindowRequest next) { open_window(std::move(next)); };
    // Not now: this runs inside GTK's destroy signal, and maybe inside the content's own call.
    events.closed = [this, raw] { impl_->loop.post([this, raw] { impl_->remove(raw); }); };
    // The first window still open lends its view as the related one; with no open window this
    // stays null.
    WebKitWebView* related = nullptr;
    for (const auto& open : impl.windows) {
        if (open->window && !open->window->closed()) {
            related = WindowPeer::view(*open->window);
            break;
        }
    }
    const WindowResources resources{impl.context.get(), related,   impl.settings.get(),
                                    impl.icon.get(),    impl.loop, impl.launch_link};
    entry->window = std::make_unique<WebWindow>(resources, request.title, std::move(events));
    impl.windows.push_back(std::move(entry));
    // Made last, because the content takes the window as its host. If it opens further windows
    // meanwhile, raw stays valid even when the vector reallocates.
    if (impl.make_content) raw->content = impl.make_content(*raw->window, std::move(request.root));
    return *raw->window;
}

std::size_t Desktop::window_count() const {
    return impl_->windows.size();
}

void Desktop::run() {
    // With no window there is no removal to quit the loop, so it would not end by itself.
    if (impl_->windows.empty()) return;
    impl_->running = true;
    impl_->loop.run();
    impl_->running = false;
}

}  // namespace zolm::platform
