/*
 * Polls the desktop's theme into light_theme until toggle_theme sets theme_user_set, after which
 * the loop keeps waking but reads nothing.
 */
#include "main/theme.hpp"

#include <chrono>
#include <mutex>

#include "platform/theme_source.hpp"
#include "ui/window_services.hpp"

namespace zolm::app {

namespace {

// Guards g_source, which may be replaced while another thread reads the theme.
std::mutex g_source_mutex;
std::function<bool()> g_source;

}  // namespace

bool system_uses_light_theme() {
    // Copied under the lock and called outside it, so a slow source does not hold up
    // set_theme_source.
    std::function<bool()> source;
    {
        std::lock_guard lock(g_source_mutex);
        source = g_source;
    }
    return source ? source() : platform::desktop_prefers_light_theme();
}

void set_theme_source(std::function<bool()> source) {
    std::lock_guard lock(g_source_mutex);
    g_source = std::move(source);
}

void apply_theme_class(bool light) {
    ui::eval(light ? "document.body.className = 'light';" : "document.body.className = '';");
}

ui::Task follow_system_theme_task(ui::Signal<bool> light_theme, ui::Signal<bool> theme_user_set) {
    for (;;) {
        co_await ui::sleep(std::chrono::seconds(2));
        if (theme_user_set.peek()) continue;
        auto read = co_await ui::blocking([] { return system_uses_light_theme(); });
        // A failed read keeps the current look.
        const bool light = read.ok() ? read.value() : light_theme.peek();
        // A choice the user made while the desktop was being read wins.
        if (!theme_user_set.peek()) light_theme.set(light);
    }
}

void toggle_theme(const ui::Signal<bool>& light_theme, const ui::Signal<bool>& theme_user_set) {
    // The flag goes first, so the user's value is not stored while the desktop still decides.
    theme_user_set.set(true);
    light_theme.set(!light_theme.peek());
}

}  // namespace zolm::app
