// The main screen's smaller behaviours: tabs and the panels they create once, the minute tick of
// the freshness dot, the profile's health cache and history, keeping a chain selected, and the
// theme, banner and principal-id buttons.

#include <algorithm>

#include "records/chain_health.hpp"
#include "screens/main_screen_state.hpp"
#include "ui/window_services.hpp"

namespace zolm::screens {

void select_tab(const MainState& s, MainTab tab) {
    s.active_tab.set(tab);
}

void mount_opened_tab(const MainState& s) {
    const MainTab tab = s.active_tab.get();
    s.graph_tab_active.set(tab == MainTab::Graph);
    // A flag only ever goes up: the panel it creates then stays mounted while hidden.
    if (const auto index = lazy_tab_index(tab)) s.tab_opened[*index].set(true);
}

ui::Task minute_tick_task(MainState s) {
    for (;;) {
        co_await ui::sleep(kMinuteTick);
        s.minute_tick.set(s.minute_tick.peek() + 1);
    }
}

ui::Task load_health_task(MainState s) {
    struct Stored {
        records::HealthSnapshot cache;
        records::HistorySnapshot history;
    };
    auto job = ui::blocking([profile_dir = s.profile_dir] {
        return Stored{records::load_health_cache(profile_dir), records::load_history(profile_dir)};
    });
    auto stored = co_await job;
    if (stored.ok()) {
        auto& found = stored.value();
        // An empty map from the files never replaces what the screen already holds.
        if (!found.cache.health.empty()) s.chain_health.set(std::move(found.cache.health));
        if (!found.cache.last_checked.empty()) {
            s.last_checked.set(std::move(found.cache.last_checked));
        }
        if (!found.history.chains.empty()) s.health_history.set(std::move(found.history.chains));
    }
    // Only now may the cache be written: before, it would be overwritten with empty maps.
    s.health_loaded.set(true);
}

void load_history_into_signal(const MainState& s) {
    // Subscribes: each check writes its history sample before it moves the chain's last check.
    (void)s.last_checked.get();
    ui::spawn([s]() -> ui::Task {
        auto job = ui::blocking(
            [profile_dir = s.profile_dir] { return records::load_history(profile_dir); });
        auto history = co_await job;
        if (history.ok()) s.health_history.set(std::move(history.value().chains));
    });
}

void save_health_effect(const MainState& s) {
    if (!s.health_loaded.get()) return;
    records::HealthSnapshot snapshot{s.chain_health.get(), s.last_checked.get()};
    ui::spawn([profile_dir = s.profile_dir, snapshot = std::move(snapshot)]() -> ui::Task {
        auto job = ui::blocking(
            [profile_dir, snapshot] { records::save_health_cache(profile_dir, snapshot); });
        co_await job;
    });
}

void select_first_chain_effect(const MainState& s) {
    const auto& chains = s.chains.get();
    if (chains.empty()) return;
    const auto& selected = s.selected_chain.peek();
    if (selected && std::any_of(chains.begin(), chains.end(), [&](const records::ChainDetail& c) {
            return c.label == *selected;
        })) {
        return;
    }
    s.selected_chain.set(chains.front().label);
}

void toggle_theme(const MainState& s) {
    // First: the window root stops following the system theme before the flip lands.
    s.theme_user_set.set(true);
    s.light_theme.set(!s.light_theme.peek());
}

void toggle_unlinked_banner(const MainState& s) {
    s.unlinked_expanded.set(!s.unlinked_expanded.peek());
}

void copy_principal_id(const MainState& s, const std::string& principal_id) {
    ui::copy_text(principal_id);
    s.principal_copied.set(true);
    ui::spawn([copied = s.principal_copied]() -> ui::Task {
        co_await ui::sleep(kCopiedFlash);
        copied.set(false);
    });
}

}  // namespace zolm::screens
