// The Graph tab's time from its first show to a settled layout, in the real web view: for each
// size, a window holding the graph panel over chains of five workflows (linked by queues) opens
// with the tab hidden; once its page is ready the tab is shown, and the page is asked every 100 ms
// whether the force layout has come to rest. Prints one line per size:
//   nodes 1000 links 800 first-draw-ms 95 settled-ms 2480 frames 150
// Run on a display (tests/demo uses Xvfb), with a release build:
//   graph_layout [SIZES...]        (default 200 1000 5000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/version.hpp"
#include "features/graph/graph_panel.hpp"
#include "main/desktop_config.hpp"
#include "platform/application.hpp"
#include "platform/desktop.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kSteps = 5;

zolm::session::ChainList chains_of(int nodes) {
    zolm::session::ChainList chains;
    for (int c = 0; c * kSteps < nodes; ++c) {
        zolm::records::ChainDetail chain;
        chain.label = "intake-" + std::to_string(c);
        for (int s = 0; s < kSteps && c * kSteps + s < nodes; ++s) {
            const auto name = s == 0 ? chain.label : "stage-" + std::to_string(c) + "-" + std::to_string(s);
            chain.steps.push_back({name, s == 0 ? "" : "queue:q-" + std::to_string(c * kSteps + s),
                                   s == 0 ? "http request" : "queue"});
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

struct RootProps {
    zolm::session::ChainList chains;
    zolm::ui::Signal<bool>* tab_out = nullptr;
    bool operator==(const RootProps&) const = default;
};

zolm::ui::Node Root(const RootProps& props) {
    auto tab = zolm::ui::use_signal(false);
    if (zolm::ui::detail::first_render()) *props.tab_out = tab;
    return zolm::ui::el("div").style("display:flex; height:100vh;")(zolm::ui::component(
        zolm::features::GraphPanel, zolm::features::GraphPanelProps{props.chains, tab},
        "GraphPanel"));
}

struct Bench {
    zolm::platform::Desktop& desktop;
    std::vector<int> sizes;
    std::size_t next = 0;
    zolm::platform::WebWindow* window = nullptr;
    zolm::ui::Signal<bool> tab;
    Clock::time_point shown;
    long first_draw_ms = -1;

    static long since(Clock::time_point start) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    }

    void open_next() {
        if (window) window->close();
        window = nullptr;
        if (next == sizes.size()) {
            desktop.loop().quit();
            return;
        }
        const auto chains = chains_of(sizes[next]);
        window = &desktop.open_window(zolm::ui::WindowRequest{
            "graph layout", [chains, out = &tab] {
                return zolm::ui::component(Root, RootProps{chains, out}, "Root");
            }});
        first_draw_ms = -1;
        wait_ready();
    }

    void wait_ready() {
        if (!window->page_ready()) {
            desktop.loop().start_timer(20ms, [this] { wait_ready(); });
            return;
        }
        // The page's frames meanwhile: the layout advances once per frame.
        window->eval_script(
            "window.__bench_frames = 0; (function count() { window.__bench_frames += 1; "
            "window.requestAnimationFrame(count); })();");
        shown = Clock::now();
        tab.set(true);
        poll();
    }

    void poll() {
        window->evaluate(
            "(function(){var g=window.__zolm_graph;return g?[g.draws,g.settled?1:0,"
            "document.querySelectorAll('#graph-svg line').length,window.__bench_frames]:"
            "[0,0,0,0];})()",
            [this](zolm::Result<std::string> answer) {
                if (!answer) {
                    std::fprintf(stderr, "evaluate: %s\n", answer.error().c_str());
                    std::exit(1);
                }
                int draws = 0, settled = 0, links = 0, frames = 0;
                std::sscanf(answer.value().c_str(), "[%d,%d,%d,%d]", &draws, &settled, &links,
                            &frames);
                if (draws > 0 && first_draw_ms < 0) first_draw_ms = since(shown);
                if (draws > 0 && settled) {
                    std::printf("nodes %d links %d first-draw-ms %ld settled-ms %ld frames %d\n",
                                sizes[next], links, first_draw_ms, since(shown), frames);
                    std::fflush(stdout);
                    ++next;
                    open_next();
                    return;
                }
                desktop.loop().start_timer(100ms, [this] { poll(); });
            });
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {200, 1000, 5000};
    auto config = zolm::app::make_desktop_config(std::string(zolm::kAppTitle));
    zolm::platform::DesktopOptions options;
    options.content = zolm::platform::runtime_content();
    options.launch_link = std::move(config.launch_link);
    auto created = zolm::platform::Desktop::create(std::move(options));
    if (!created) {
        std::fprintf(stderr, "%s\n", created.error().c_str());
        return 1;
    }
    Bench bench{*created.value(), sizes};
    bench.open_next();
    bench.desktop.loop().run();
    return 0;
}
