/*
 * Draws the log of the run picked in the failing card, or nothing when none is picked. A click on
 * a row there calls open_run_log; the loading, error and actions signals then decide which body
 * appears here, and Close passes the same signals to close_run_log. Loaded actions are listed in
 * two passes: first the failed ones with their error text in full, then all of them in a table.
 */
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "features/home/home_sections.hpp"
#include "ui/node.hpp"

namespace zolm::features {

using ui::el;
using ui::Node;
using ui::text;

Node home_console_card(const HomeView& v) {
    const auto& selected = v.console.run.get();
    if (!selected) return ui::placeholder();
    // These names refer into the optional's value, so they may only be unpacked after the test
    // above.
    const auto& [workflow, run] = *selected;
    Node body;
    const auto& actions = v.console.actions.get();
    // The order of the tests matters: loading hides any error or actions still held in the
    // signals, and an error hides the actions.
    if (v.console.loading.get()) {
        body = el("div").cls("loading-note")(text("Loading run actions…"));
    } else if (const auto& error = v.console.error.get()) {
        body = el("div").cls("az-error")(text(*error));
    } else if (!actions.empty()) {
        std::vector<Node> parts;
        std::vector<Node> failed;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const auto& action = actions[i];
            if (action.status != "Failed") continue;
            // The index keeps actions with the same name apart. The fallback text is used only
            // when error is unset; an error that is set but empty shows as an empty block.
            failed.push_back(el("div")
                                 .key(fmt::format("{}\n{}", i, action.name))
                                 .cls("home-console-err")(
                                     el("div")
                                         .cls("home-console-name")
                                         .attr("title", action.name)(text(action.name)),
                                     el("pre").cls("home-console-body")(text(
                                         action.error.value_or("(no error message returned)")))));
        }
        // Without failures the label is left out too, and the table stands alone.
        if (!failed.empty()) {
            parts.push_back(el("div").cls("home-section-label")(text("Failed actions")));
            parts.push_back(ui::fragment(std::move(failed)));
        }
        std::vector<Node> trs;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const auto& action = actions[i];
            // Any status other than these two, such as a skipped or running action, gets the
            // neutral class.
            const char* status_class = action.status == "Failed"      ? "count-errors has-errors"
                                       : action.status == "Succeeded" ? "badge-active"
                                                                      : "no-data";
            trs.push_back(
                el("tr")
                    .key(fmt::format("{}\n{}", i, action.name))
                    .cls("data-row")(
                        el("td").cls("name-cell").attr("title", action.name)(text(action.name)),
                        el("td")(el("span").cls(status_class)(text(action.status))),
                        el("td").cls("home-console-detail")(text(action.error.value_or("—")))));
        }
        parts.push_back(el("div").cls("home-section-label")(text("All actions")));
        parts.push_back(el("table").cls("data-table home-table")(
            home_table_head({"Action", "Status", "Detail"}), el("tbody")(std::move(trs))));
        body = ui::fragment(std::move(parts));
    } else {
        body = el("div").cls("empty-small")(text("No actions reported for this run."));
    }
    return el("div").cls("app-card home-card home-console")(
        el("div").cls("card-header")(
            el("h3").attr("title", workflow)(text(fmt::format("Run log — {}", workflow))),
            el("span").cls("card-count").attr("title", run)(text(short_run_label(run))),
            el("button")
                .cls("btn btn-small home-console-close")
                .on_click([console = v.console](const ui::Event&) { close_run_log(console); })(
                    text("Close"))),
        std::move(body));
}

}  // namespace zolm::features
