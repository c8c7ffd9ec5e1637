// The Graph tab's time from its first show to a settled layout, in the real web view, beside what
// the layout's arithmetic alone costs: for each size, a window holding the graph panel over chains
// of five workflows (linked by queues) opens with the tab hidden; once its page is ready the tab
// is shown. The page's own frames time, from the show, the first painted drawing and the painted
// rest of the force layout; the page is asked for them every 100 ms. Then the same layout is
// stepped to rest in the page without drawing (the page's tick time), and in plain node with the
// same D3 and graph script (the floor). Prints one line per size:
//   nodes 1000 links 800 first-draw-ms 95 settled-ms 2480 frames 150 page-ticks-ms 1900
//   node-ticks-ms 1200 ticks 300   (on one line)
// Run on a display (tests/demo uses Xvfb), with a release build and node on PATH:
//   graph_layout [SIZES...]        (default 200 1000 5000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/page_bench.hpp"
#include "features/graph/graph_model.hpp"
#include "features/graph/graph_panel.hpp"
#include "features/graph/graph_state.hpp"
#include "platform/desktop.hpp"
#include "records/record_codec.hpp"
#include "services/child_process.hpp"
#include "ui/edit_batch.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"
#include "web_assets/web_assets.hpp"

namespace {

using namespace std::chrono_literals;

constexpr int kSteps = 5;

zolm::session::ChainList chains_of(int nodes) {
    zolm::session::ChainList chains;
    for (int c = 0; c * kSteps < nodes; ++c) {
        zolm::records::ChainDetail chain;
        chain.label = "intake-" + std::to_string(c);
        for (int s = 0; s < kSteps && c * kSteps + s < nodes; ++s) {
            const auto name =
                s == 0 ? chain.label : "stage-" + std::to_string(c) + "-" + std::to_string(s);
            chain.steps.push_back({name, s == 0 ? "" : "queue:q-" + std::to_string(c * kSteps + s),
                                   s == 0 ? "http request" : "queue"});
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

// The drawing's data as the panel hands it to the page: every node and link.
std::string drawing_json(const zolm::session::ChainList& chains) {
    const auto model = zolm::features::build_graph_model(chains);
    return zolm::records::write_json(zolm::features::graph_drawing(*model, "All", {}),
                                     zolm::records::JsonStyle::Compact);
}

// A script that steps the drawing's layout to rest without drawing and gives [ms, ticks].
std::string ticks_script(const std::string& json, const char* size) {
    return "(function(){var d=JSON.parse(" + zolm::ui::js_string(json) + ");" + size +
           "var s=window.__zolm_graph.simulate(d.nodes,d.links,w,h);var n=0;"
           "var t=performance.now();while(s.alpha()>=s.alphaMin()){s.tick();n+=1;}"
           "return [Math.round(performance.now()-t),n];})()";
}

std::string read_text(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The same layout in plain node: "[ms,ticks]", or the reason it could not run.
std::string node_ticks(const std::string& json) {
    // D3 sets its global only where no module system is about.
    std::string program =
        "globalThis.window = globalThis;\n(function (exports, module, define) {\n";
    program += zolm::web::d3_js();
    program += "\n})();\n" + read_text(ZOLM_GRAPH_SCRIPT) + "\n";
    // The graph script's message channel would keep node running.
    program += "console.log(JSON.stringify(" + ticks_script(json, "var w=800,h=600;") +
               "));\nprocess.exit(0);\n";
    zolm::services::ChildCommand command{"node", {"-"}, {}, std::move(program)};
    const auto outcome = zolm::services::run_child(command);
    if (outcome.exit_code != 0) return "[-1,0]";
    return outcome.out;
}

struct RootProps {
    zolm::session::ChainList chains;
    zolm::ui::Signal<bool>* tab_out = nullptr;
    bool operator==(const RootProps&) const = default;
};

zolm::ui::Node Root(const RootProps& props) {
    auto tab = zolm::ui::use_signal(false);
    if (zolm::ui::detail::first_render()) *props.tab_out = tab;
    return zolm::ui::el("div").style("display:flex; height:100vh;")(
        zolm::ui::component(zolm::features::GraphPanel,
                            zolm::features::GraphPanelProps{props.chains, tab}, "GraphPanel"));
}

struct Bench : zolm::bench::PageRun {
    zolm::ui::Signal<bool> tab;
    std::string json;

    void open_next() {
        if (!more_sizes()) return;
        const auto chains = chains_of(sizes[next]);
        json = drawing_json(chains);
        window = &desktop.open_window(zolm::ui::WindowRequest{
            "graph layout", [chains, out = &tab] {
                return zolm::ui::component(Root, RootProps{chains, out}, "Root");
            }});
        wait_ready();
    }

    void wait_ready() {
        if (!window->page_ready()) {
            desktop.loop().start_timer(20ms, [this] { wait_ready(); });
            return;
        }
        // The page's frames from now on. A frame starts once the one before it is painted, so
        // the frame after the one that first finds the graph placed (or at rest) marks it shown.
        window->eval_script(
            "window.__bench = {t0: performance.now(), frames: 0, drawn: -1, rested: -1, "
            "placedSeen: false, restSeen: false};"
            "(function count() { var b = window.__bench, g = window.__zolm_graph;"
            "  var at = Math.round(performance.now() - b.t0);"
            "  if (b.rested < 0) b.frames += 1;"
            "  if (b.drawn < 0 && b.placedSeen) b.drawn = at;"
            "  if (b.rested < 0 && b.restSeen) b.rested = at;"
            "  b.placedSeen = g.placed > 0; b.restSeen = g.placed > 0 && g.settled;"
            "  window.requestAnimationFrame(count); })();");
        tab.set(true);
        poll();
    }

    void poll() {
        window->evaluate(
            "(function(){var b=window.__bench;return [b.drawn,b.rested,"
            "document.querySelectorAll('#graph-svg line').length,b.frames];})()",
            [this](zolm::Result<std::string> answer) {
                if (!answer) {
                    std::fprintf(stderr, "evaluate: %s\n", answer.error().c_str());
                    std::exit(1);
                }
                int drawn = -1, rested = -1, links = 0, frames = 0;
                std::sscanf(answer.value().c_str(), "[%d,%d,%d,%d]", &drawn, &rested, &links,
                            &frames);
                if (rested >= 0) {
                    std::printf("nodes %d links %d first-draw-ms %d settled-ms %d frames %d",
                                sizes[next], links, drawn, rested, frames);
                    page_ticks();
                    return;
                }
                desktop.loop().start_timer(100ms, [this] { poll(); });
            });
    }

    // The same layout stepped to rest in this page, drawing nothing, then in node.
    void page_ticks() {
        const auto size =
            "var r=document.getElementById('graph-svg').getBoundingClientRect();"
            "var w=r.width||800,h=r.height||600;";
        window->evaluate(ticks_script(json, size), [this](zolm::Result<std::string> answer) {
            int page_ms = -1, ticks = 0, node_ms = -1, node_ticks_done = 0;
            if (answer) std::sscanf(answer.value().c_str(), "[%d,%d]", &page_ms, &ticks);
            std::sscanf(node_ticks(json).c_str(), "[%d,%d]", &node_ms, &node_ticks_done);
            std::printf(" page-ticks-ms %d node-ticks-ms %d ticks %d\n", page_ms, node_ms, ticks);
            std::fflush(stdout);
            ++next;
            open_next();
        });
    }
};

}  // namespace

int main(int argc, char** argv) {
    return zolm::bench::run_page_bench<Bench>(argc, argv, {200, 1000, 5000});
}
