// The chain list in the real web view, from a change to the frame that shows it: for each size, a
// window holding the list opens empty; once its page is ready the session receives its checked
// chains (first paint: the first rows; all rows: every row in the page), the filter is typed to
// keep about a tenth of them (narrow) and cleared (widen), and one chain's health changes (one
// change). Each figure runs until the page shows the
// result and has painted a frame after it. Prints one line per size:
//   chains 1000 first-paint-ms 90 all-rows-ms 600 narrow-ms 60 widen-ms 70 one-change-ms 20
// Run on a display (tests/demo uses Xvfb), with a release build:
//   chain_list_page [SIZES...]        (default 100 1000 10000)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../../tests/support/test_session.hpp"
#include "../support/page_bench.hpp"
#include "chain_site.hpp"
#include "features/chain_list/chain_list.hpp"
#include "platform/desktop.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"

namespace {

using namespace std::chrono_literals;
using namespace zolm;
using Clock = zolm::bench::PageClock;

// The session receives the chains last, as discovery hands them over after the caches.
void fill(session::ProfileSession& s, int count) {
    auto site = bench::make_chain_site(count);
    s.chain_health.set(std::move(site.health));
    s.last_checked.set(std::move(site.checked));
    s.health_history.set(std::move(site.history));
    s.chains.set(std::move(site.chains));
}

struct RootProps {
    session::ProfileSession* out = nullptr;
    bool operator==(const RootProps&) const = default;
};

ui::Node Root(const RootProps& props) {
    auto s = zolm::testing::use_test_session({}, "");
    if (ui::detail::first_render()) *props.out = s;
    return ui::el("div").style("display:flex; height:100vh;")(
        ui::component(features::ChainList, features::ChainListProps{s, {}}, "ChainList"));
}

std::string type_filter(const char* text) {
    return std::string(
               "(function(){var i=document.querySelector('.chain-filter-input');i.value='") +
           text + "';i.dispatchEvent(new Event('input',{bubbles:true}));})();";
}

struct Step {
    const char* name;
    std::function<void()> act;
    std::string shown;        // a page expression that holds once the result is in the page
    bool same_start = false;  // timed from the step before's start, right after it
};

struct Bench : zolm::bench::PageRun {
    session::ProfileSession session;
    std::vector<Step> steps;
    std::size_t step = 0;
    Clock::time_point start;

    void open_next() {
        if (!more_sizes()) return;
        window = &desktop.open_window(ui::WindowRequest{"chain list", [out = &session] {
                                                            return ui::component(
                                                                Root, RootProps{out}, "Root");
                                                        }});
        const int count = sizes[next];
        const auto rows = std::to_string(count);
        steps = {
            {"first-paint", [this, count] { fill(session, count); },
             "document.querySelector('.chain-item')!==null"},
            {"all-rows", [] {}, "document.querySelectorAll('.chain-item').length==" + rows, true},
            {"narrow", [this] { window->eval_script(type_filter("orders-5")); },
             "document.querySelector('.chain-list-header h3').textContent.indexOf('/')>=0"},
            {"widen", [this] { window->eval_script(type_filter("")); },
             "document.querySelector('.chain-list-header h3').textContent.indexOf('/')<0"},
            {"one-change",
             [this, count] {
                 const auto label = "orders-" + std::to_string(count / 2) + "-wf";
                 auto health = session.chain_health.peek().at(label);
                 health.success_rate = 42.0;
                 session.chain_health.assign(label, health);
             },
             "[].some.call(document.querySelectorAll('.health-bad'),function(e){"
             "return e.textContent=='42%';})"},
        };
        step = 0;
        std::printf("chains %d", count);
        wait_ready();
    }

    void wait_ready() {
        if (!window->page_ready()) {
            desktop.loop().start_timer(20ms, [this] { wait_ready(); });
            return;
        }
        run_step();
    }

    void run_step() {
        if (step == steps.size()) {
            std::printf("\n");
            std::fflush(stdout);
            ++next;
            open_next();
            return;
        }
        if (!steps[step].same_start) start = Clock::now();
        steps[step].act();
        poll("(" + steps[step].shown + ")?1:0", [this] { painted(); });
    }

    // Asks the page for a frame after what it shows now, and waits for it.
    void painted() {
        window->eval_script(
            "window.__bench_painted=0;requestAnimationFrame(function(){"
            "setTimeout(function(){window.__bench_painted=1;},0);});");
        poll("window.__bench_painted", [this] {
            std::printf(" %s-ms %ld", steps[step].name, zolm::bench::ms_since(start));
            ++step;
            if (step < steps.size() && steps[step].same_start) {
                run_step();
                return;
            }
            desktop.loop().start_timer(200ms, [this] { run_step(); });
        });
    }

    void poll(std::string expression, std::function<void()> then) {
        window->evaluate(expression, [this, expression, then](Result<std::string> answer) {
            if (!answer) {
                std::fprintf(stderr, "evaluate: %s\n", answer.error().c_str());
                std::exit(1);
            }
            if (answer.value() == "1") {
                then();
                return;
            }
            desktop.loop().start_timer(2ms, [this, expression, then] { poll(expression, then); });
        });
    }
};

}  // namespace

int main(int argc, char** argv) {
    return zolm::bench::run_page_bench<Bench>(argc, argv, {100, 1000, 10000});
}
