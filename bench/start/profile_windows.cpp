// The program as it starts (the welcome window), plus one profile window more each time it
// receives SIGUSR1, for the memory figures of cold_start.sh. Each profile window has a Logic App
// site of its own (tests/demo/demo_site.py), served by the fake az on PATH with 200 two-workflow
// chains, and discovers them as the program does. It prints "ready N" once the welcome page is up
// (N = 0) and once the Nth profile window has fetched every definition of its site; it ends when
// its windows are closed or on SIGTERM.

#include <glib-unix.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "../../tests/support/fake_az.hpp"
#include "base/version.hpp"
#include "main/desktop_config.hpp"
#include "main/window_root.hpp"
#include "platform/application.hpp"
#include "platform/desktop.hpp"
#include "services/child_process.hpp"
#include "ui/node.hpp"

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

constexpr int kSites = 3;
constexpr int kChains = 200;
constexpr const char* kSubscription = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
constexpr const char* kResourceGroup = "rg-integration-prod";

std::string site_name(int site) {
    return fmt::format("la-orders-{}", site);
}

// The fake az's answers for one site, from the demo's scenario maker: chains of an entry and a
// worker linked by a queue (the fake reads every rule on each call, so it is given only the site
// being discovered; everything else, sign-in state, queues, Event Grid..., fails at once, as
// without access).
json scenario(int site) {
    const auto made = zolm::services::run_child(
        {ZOLM_PYTHON3, {ZOLM_SITE_MAKER, "--site", site_name(site), std::to_string(kChains), "2"}});
    if (made.exit_code != 0) {
        std::fprintf(stderr, "the site maker failed: %s\n", made.err.c_str());
        std::exit(1);
    }
    return json::parse(made.out);
}

zolm::records::AzConfig profile(int site) {
    zolm::records::AzConfig config;
    config.subscription = kSubscription;
    config.resource_group = kResourceGroup;
    config.app_name = site_name(site);
    config.label = fmt::format("Orders {}", site);
    return config;
}

struct Bench {
    zolm::testing::FakeAz& az;
    zolm::platform::Desktop& desktop;
    zolm::platform::WebWindow* welcome = nullptr;
    int opened = 0;

    // Definitions of `site` fetched so far: the complete lines of the fake's call log that name
    // one (read as text, since a call may be writing its line right now).
    std::size_t fetched(int site) const {
        const std::string marker = fmt::format("/sites/{}/workflows/", site_name(site));
        std::ifstream log(std::getenv("ZOLM_FAKE_AZ_LOG"));
        std::size_t count = 0;
        for (std::string line; std::getline(log, line);) {
            if (!log.eof() && line.find(marker) != std::string::npos) ++count;
        }
        return count;
    }

    void report_when(std::function<bool()> done, int step) {
        if (done()) {
            std::printf("ready %d\n", step);
            std::fflush(stdout);
            return;
        }
        desktop.loop().start_timer(100ms, [this, done = std::move(done), step]() mutable {
            report_when(std::move(done), step);
        });
    }

    void open_next() {
        if (opened == kSites) return;
        const int site = ++opened;
        az.set_scenario(scenario(site));
        const auto config = profile(site);
        desktop.open_window(zolm::ui::WindowRequest{
            zolm::app::profile_window_title(config), [config] {
                return zolm::ui::component(zolm::app::WindowRoot,
                                           zolm::app::WindowRootProps{config}, "WindowRoot");
            }});
        report_when([this, site] { return fetched(site) >= 2 * kChains; }, site);
    }
};

}  // namespace

int main() {
    zolm::testing::FakeAz az(scenario(1));
    auto config = zolm::app::make_desktop_config(std::string(zolm::kAppTitle));
    zolm::platform::DesktopOptions options;
    options.icon_rgba = std::move(config.icon_rgba);
    options.icon_size = config.icon_size;
    options.content = zolm::platform::runtime_content();
    options.launch_link = std::move(config.launch_link);
    auto created = zolm::platform::Desktop::create(std::move(options));
    if (!created) {
        std::fprintf(stderr, "%s\n", created.error().c_str());
        return 1;
    }
    zolm::platform::Desktop& desktop = *created.value();
    Bench bench{az, desktop};
    bench.welcome = &desktop.open_window(zolm::ui::WindowRequest{
        config.title, [] {
            return zolm::ui::component(zolm::app::WindowRoot, zolm::app::WindowRootProps{},
                                       "WindowRoot");
        }});
    bench.report_when([&bench] { return bench.welcome->page_ready(); }, 0);
    g_unix_signal_add(
        SIGUSR1,
        +[](gpointer data) -> gboolean {
            static_cast<Bench*>(data)->open_next();
            return G_SOURCE_CONTINUE;
        },
        &bench);
    g_unix_signal_add(
        SIGTERM,
        +[](gpointer data) -> gboolean {
            static_cast<zolm::platform::Desktop*>(data)->loop().quit();
            return G_SOURCE_REMOVE;
        },
        &desktop);
    desktop.run();
    return 0;
}
