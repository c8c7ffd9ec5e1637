/*
 * Composes one window: WindowRoot shows Welcome while current_profile is empty and MainScreen
 * while it holds a profile, with the update banner ahead of either. Choosing a profile on Welcome
 * does not fill that signal; it opens another window whose root starts with the profile. Going
 * back empties the signal in place. Theme, update and dismissal state live in each root's own
 * signals, so windows do not share them.
 */
#include "main/window_root.hpp"

#include <fmt/format.h>

#include "base/direction_controls.hpp"
#include "base/version.hpp"
#include "main/theme.hpp"
#include "screens/main_screen.hpp"
#include "screens/welcome.hpp"
#include "ui/hooks.hpp"
#include "ui/window_services.hpp"
#include "update_check/update_check.hpp"

namespace zolm::app {

using namespace ui;
using update_check::UpdateInfo;

std::string profile_window_title(const records::AzConfig& profile) {
    const std::string& name = profile.label.empty() ? profile.app_name : profile.label;
    // The title bar shows the name as the page does: its direction controls as marks.
    return fmt::format("{} — {}", kAppTitle, show_direction_controls(name));
}

void open_context_window(const records::AzConfig& profile) {
    // The profile is captured by copy, since the builder may run after the caller's reference has
    // gone.
    ui::open_window(profile_window_title(profile), [profile] {
        return component(WindowRoot, WindowRootProps{profile}, "WindowRoot");
    });
}

namespace {

// Dismissing only sets the signal; WindowRoot then leaves the banner out, while the update
// information stays.
Node update_banner(const UpdateInfo& info, Signal<bool> dismissed) {
    return el("div").cls("update-banner")(
        el("span").cls("update-banner-text")(
            text("zolm-monitor "), el("strong")(text(info.version)),
            text(fmt::format(" is available (you have {}).", kVersion))),
        el("a")
            .cls("update-banner-link")
            .attr("target", "_blank")
            .attr("href", info.url)(text("Download")),
        el("button").cls("update-banner-dismiss").on_click([dismissed](const Event&) {
            dismissed.set(true);
        })(text("×")));
}

}  // namespace

Node WindowRoot(const WindowRootProps& props) {
    auto current_profile = use_signal(props.profile);
    // Gives the first render the desktop's look; the coroutine below waits two seconds before its
    // first read.
    auto light_theme = use_signal_with<bool>([] { return system_uses_light_theme(); });
    auto theme_user_set = use_signal(false);
    use_effect([light_theme] { apply_theme_class(light_theme.get()); });
    use_coroutine([light_theme, theme_user_set] {
        return follow_system_theme_task(light_theme, theme_user_set);
    });
    const auto& profile = current_profile.get();
    auto update_info = use_signal(std::optional<UpdateInfo>{});
    auto update_dismissed = use_signal(false);
    use_coroutine([update_info] { return update_check::update_check_task(update_info); });
    auto on_open = use_callback<records::AzConfig>(
        [](records::AzConfig chosen) { open_context_window(chosen); });
    auto on_back = use_callback<>([current_profile] {
        // The title of a profile's window still names that profile, so it returns to the plain
        // program title along with the screen.
        set_title(std::string(kAppTitle));
        current_profile.set(std::nullopt);
    });

    // The placeholder keeps the screen second in the fragment whether or not the banner shows.
    Node banner = placeholder();
    if (update_info.get() && !update_dismissed.get()) {
        banner = update_banner(*update_info.get(), update_dismissed);
    }
    Node screen =
        profile
            ? component(screens::MainScreen,
                        screens::MainScreenProps{*profile, light_theme, theme_user_set, on_back},
                        "MainScreen")
            : component(screens::Welcome, screens::WelcomeProps{on_open}, "Welcome");
    return fragment(nodes(std::move(banner), std::move(screen)));
}

}  // namespace zolm::app
