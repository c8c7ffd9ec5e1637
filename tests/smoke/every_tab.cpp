// The program's profile window for real, on a virtual display (run_every_tab.sh), on the demo
// site served by the fake az: every tab of the top bar is opened by clicking its button, as a user
// would, and each panel must draw what the site holds, with chain discovery finished, before the
// next tab is opened. A panel that brings the program down, or stops making progress before it
// shows its content, fails the run. Progress is anything the window shows changing, or another
// call of the fake az: a busy machine makes the run slower, never failed.
//
//   every_tab OUT_DIR      writes the text of each tab's panel to OUT_DIR/tabs/

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "main/desktop_config.hpp"
#include "main/window_root.hpp"
#include "platform/application.hpp"
#include "platform/desktop.hpp"
#include "records/az_config.hpp"
#include "screens/main_tabs.hpp"
#include "ui/node.hpp"

namespace {

using namespace std::chrono_literals;
using zolm::platform::Desktop;
using zolm::platform::WebWindow;
using zolm::screens::kTabs;
using zolm::screens::MainTab;

// What each panel shows of the demo site once it has read it.
const std::map<MainTab, const char*> kDrawn = {
    {MainTab::Home, "orders-intake"},
    {MainTab::Chains, "orders-archive"},
    {MainTab::Resources, "Updated "},
    {MainTab::HealthCheck, "fa-billing-prod"},
    {MainTab::AppSettings, "ServiceBusQueue"},
    {MainTab::Functions, "ProcessOrder"},
    {MainTab::EventGrid, "orders-events"},
    {MainTab::Rbac, "fa-orders-prod"},
    {MainTab::Observability, "fa-orders-prod"},
    {MainTab::Diagnostics, "Service Bus: send/receive round trip"},
    {MainTab::ApiTest, "curl -X POST"},
    {MainTab::Graph, "orders-intake (3)"},
    {MainTab::VariableGroups, "orders-shared"},
};

// Clicks the top bar's button with the title; false when there is none.
std::string click_tab_script(const char* title) {
    return fmt::format(
        "(() => {{ const b = [...document.querySelectorAll('.topbar-tab')]"
        ".find(b => b.title === {}); if (!b) return false; b.click(); return true; }})()",
        nlohmann::json(title).dump());
}

// The text of the tab pane on show, whether the button with the title is the active one, and
// what covers the tab stack (the discovery's loading text or failure), null when nothing does.
std::string shown_pane_script(const char* title) {
    return fmt::format(
        "(() => {{ const b = [...document.querySelectorAll('.topbar-tab')]"
        ".find(b => b.title === {}); const panes = [...document.querySelectorAll('.view-stack > "
        "*')].filter(p => p.style.display !== 'none'); const cover = "
        "document.querySelector('.main-area-status'); return {{active: !!b && "
        "b.classList.contains('active'), panes: panes.length, text: panes.map(p => "
        "p.innerText).join('\\n'), cover: cover ? cover.innerText : null}}; }})()",
        nlohmann::json(title).dump());
}

// A step that shows nothing new and makes no az call for this long has stalled.
constexpr auto kStall = 60s;
// The whole run's limit, far above its usual 20 to 40 seconds (about 5 minutes pinned to two busy
// cores); run_every_tab.sh and the test's TIMEOUT leave room above it.
constexpr auto kRunLimit = 900s;

class TabTour {
  public:
    TabTour(Desktop& desktop, WebWindow& window, std::filesystem::path out)
        : desktop_(desktop), window_(window), out_(std::move(out)) {}

    bool passed() const { return passed_; }

    void start() {
        std::filesystem::create_directories(out_ / "tabs");
        watch();
        wait_for_page();
    }

    void fail(const std::string& what) {
        if (ended_) return;
        ended_ = true;
        std::fprintf(stderr, "FAILED: %s\n", what.c_str());
        window_.close();
    }

  private:
    // Looks once a second whether the step in hand has stalled, or the run is over its limit.
    void watch() {
        if (ended_) return;
        const auto now = std::chrono::steady_clock::now();
        if (const auto calls = az_calls(); calls != az_calls_) {
            az_calls_ = calls;
            progressed();
        }
        if (now - started_ > kRunLimit) {
            fail(fmt::format("the run took longer than {} s; at {}, the window shows:\n{}",
                             kRunLimit.count(), step_, seen_));
        } else if (now - last_progress_ > kStall) {
            fail(fmt::format("no progress for {} s at {}; the window shows:\n{}", kStall.count(),
                             step_, seen_));
        } else {
            desktop_.loop().start_timer(1s, [this] { watch(); });
        }
    }

    // The size of the fake az's call log: it grows with every call the program makes.
    std::uintmax_t az_calls() const {
        std::error_code error;
        const auto size = std::filesystem::file_size(out_ / "az.log", error);
        return error ? 0 : size;
    }

    void progressed() { last_progress_ = std::chrono::steady_clock::now(); }

    void begin(std::string step) {
        step_ = std::move(step);
        seen_.clear();
        progressed();
    }

    // What the window shows at the step; a change is progress.
    void saw(std::string shown) {
        if (shown == seen_) return;
        seen_ = std::move(shown);
        progressed();
    }

    void wait_for_page() {
        if (window_.page_ready()) {
            begin("the top bar");
            wait_for_top_bar();
            return;
        }
        desktop_.loop().start_timer(50ms, [this] { wait_for_page(); });
    }

    void wait_for_top_bar() {
        evaluate("document.querySelectorAll('.topbar-tab').length",
                 [this](const nlohmann::json& count) {
                     saw(count.dump());
                     if (count.get<std::size_t>() == kTabs.size()) {
                         open_tab(0);
                     } else {
                         desktop_.loop().start_timer(100ms, [this] { wait_for_top_bar(); });
                     }
                 });
    }

    void open_tab(std::size_t index) {
        if (index == kTabs.size()) {
            passed_ = true;
            ended_ = true;
            std::fprintf(stderr, "every tab drew its panel in %lld ms\n",
                         static_cast<long long>(elapsed_ms()));
            window_.close();
            return;
        }
        const auto& row = kTabs[index];
        std::fprintf(stderr, "%5lld ms  tab: %s\n", static_cast<long long>(elapsed_ms()),
                     row.title);
        begin(fmt::format("the tab \"{}\"", row.title));
        const auto drawn = kDrawn.find(row.id);
        if (drawn == kDrawn.end()) {
            fail(fmt::format("no expected content for the tab \"{}\"", row.title));
            return;
        }
        evaluate(click_tab_script(row.title), [this, index](const nlohmann::json& clicked) {
            if (!clicked.get<bool>()) {
                fail(fmt::format("no button for the tab \"{}\"", kTabs[index].title));
                return;
            }
            wait_for_panel(index);
        });
    }

    // Until discovery has finished (nothing covers the tab stack) and the tab's own pane, the
    // only one on show, holds what the site gives it.
    void wait_for_panel(std::size_t index) {
        const auto& row = kTabs[index];
        evaluate(shown_pane_script(row.title), [this, index](const nlohmann::json& shown) {
            const auto& row = kTabs[index];
            const std::string text = shown.at("text").get<std::string>();
            const auto& cover = shown.at("cover");
            const bool drawn = shown.at("active").get<bool>() && shown.at("panes") == 1 &&
                               cover.is_null() && text.find(kDrawn.at(row.id)) != std::string::npos;
            if (drawn) {
                std::ofstream(out_ / "tabs" / fmt::format("{:02}.txt", index)) << text;
                open_tab(index + 1);
                return;
            }
            saw(fmt::format(
                "{}\n(waiting for \"{}\"{})", text, kDrawn.at(row.id),
                cover.is_null() ? std::string() : "; over the tabs: " + cover.get<std::string>()));
            desktop_.loop().start_timer(100ms, [this, index] { wait_for_panel(index); });
        });
    }

    std::int64_t elapsed_ms() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - started_)
            .count();
    }

    // The script's value as JSON.
    void evaluate(const std::string& script, std::function<void(const nlohmann::json&)> then) {
        window_.evaluate(script, [this, then = std::move(then)](zolm::Result<std::string> result) {
            if (ended_) return;
            if (!result.ok()) {
                fail("script failed: " + result.error());
                return;
            }
            then(nlohmann::json::parse(result.value()));
        });
    }

    Desktop& desktop_;
    WebWindow& window_;
    std::filesystem::path out_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_progress_ = started_;
    std::string step_ = "the page";
    std::string seen_;
    std::uintmax_t az_calls_ = 0;
    bool ended_ = false;
    bool passed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: every_tab OUT_DIR\n");
        return 2;
    }
    const auto profiles = zolm::records::load_profile_list();
    if (profiles.empty()) {
        std::fprintf(stderr, "FAILED: no saved profile\n");
        return 1;
    }
    const auto profile = profiles.front();

    auto config = zolm::app::make_desktop_config(zolm::app::profile_window_title(profile));
    zolm::platform::DesktopOptions options;
    options.icon_rgba = std::move(config.icon_rgba);
    options.icon_size = config.icon_size;
    options.content = zolm::platform::runtime_content();
    options.launch_link = std::move(config.launch_link);
    auto created = Desktop::create(std::move(options));
    if (!created) {
        std::fprintf(stderr, "%s\n", created.error().c_str());
        return 1;
    }
    Desktop& desktop = *created.value();
    WebWindow& window = desktop.open_window(zolm::ui::WindowRequest{
        config.title, [profile] {
            return zolm::ui::component(zolm::app::WindowRoot, zolm::app::WindowRootProps{profile},
                                       "WindowRoot");
        }});
    TabTour tour(desktop, window, argv[1]);
    desktop.loop().post([&] { tour.start(); });
    desktop.run();
    return tour.passed() ? 0 : 1;
}
