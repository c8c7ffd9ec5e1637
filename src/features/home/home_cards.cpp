/*
 * Turns one HomeView into the cards for failing workflows, running workflows, dead letters and
 * success-rate regressions, and builds the table head that the console card also uses. Each card
 * follows one path: shown_rows limits the rows, a body_class div holds their table, show_more adds
 * the toggle and card frames it all. The expanded set ties these steps together, so a card must
 * pass the same key to all three helpers. The failing and running cards explain an empty list,
 * while the other two disappear.
 */
#include <cmath>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "features/common/portal_button.hpp"
#include "features/home/home_sections.hpp"
#include "records/chain_names.hpp"
#include "services/azure/portal_links.hpp"
#include "ui/node.hpp"

namespace zolm::features {

using ui::el;
using ui::Node;
using ui::text;

namespace {

// A closed card body is exactly this many rows high and clips the rest.
constexpr std::size_t kCollapsedRows = 5;

// Reads the same set as shown_rows, so the class and the number of mounted rows switch together.
// With all rows mounted but no expanded class, the body would still clip them.
std::string body_class(const HomeView& v, const std::string& key) {
    return v.expanded.get().contains(key) ? "home-card-body expanded" : "home-card-body";
}

// The rows a card mounts: all of them once opened, else the ones its closed body shows. An estate
// with thousands of failing workflows would otherwise build thousands of hidden rows each render.
std::size_t shown_rows(const HomeView& v, const std::string& key, std::size_t total) {
    // With 12 rows a closed card mounts 5 and an opened one 12; with 3 rows both give 3.
    return v.expanded.get().contains(key) ? total : std::min(total, kCollapsedRows);
}

// The "Show all {}" / "Show less" toggle of a card's clipped list; nothing for 5 rows or fewer.
struct ShowMoreProps {
    // Holds the signal, not a copy of the set, so a click changes the same set the cards read.
    ui::Signal<std::set<std::string>> expanded;
    std::string key;
    std::size_t total = 0;

    bool operator==(const ShowMoreProps&) const = default;
};

Node ShowMore(const ShowMoreProps& props) {
    // Exactly 5 rows still fit the closed body, so the toggle first appears at 6.
    if (props.total <= kCollapsedRows) return ui::placeholder();
    const bool open = props.expanded.get().contains(props.key);
    return el("button")
        .cls("btn btn-small home-show-more")
        .on_click([expanded = props.expanded, key = props.key](const ui::Event&) {
            expanded.update([&](std::set<std::string>& keys) {
                // erase returns how many keys it removed: 1 means the card was open and is now
                // closed, 0 means it was closed, so the key is added.
                if (!keys.erase(key)) keys.insert(key);
            });
        })(text(open ? "Show less" : fmt::format("Show all {}", props.total)));
}

Node show_more(const HomeView& v, std::string key, std::size_t total) {
    return ui::component(ShowMore, ShowMoreProps{v.expanded, std::move(key), total}, "ShowMore");
}

// The frame shared by the cards here. Where the header or body needs more than one node, pass a
// fragment, as the failing card does for both.
Node card(std::string title, Node header_extra, Node body) {
    return el("div").cls("app-card home-card")(
        el("div").cls("card-header")(el("h3")(text(std::move(title))), std::move(header_extra)),
        std::move(body));
}

// The site's location may not be known yet, and the link is then built without one. When it is
// known, the string_view points into the signal's value and has to last only for this call.
std::string workflow_link(const HomeView& v, std::string_view workflow) {
    const auto& c = v.s.config;
    const auto& location = v.s.site_location.get();
    return azure::workflow_portal_url(
        c.tenant, c.subscription, c.resource_group, c.app_name, workflow,
        location ? std::optional<std::string_view>(*location) : std::nullopt);
}

// The "Still failing" card's windows: (label, days).
constexpr std::pair<const char*, int> kWindows[] = {{"Today", 1}, {"3d", 3}, {"7d", 7}};

// Expects a value already on the 0 to 100 scale. Halves round away from zero, so 87.5 gives "88%",
// and 0.4 gives "0%".
std::string percent(double value) {
    return fmt::format("{}%", std::llround(value));
}

Node window_picker(const HomeView& v) {
    std::vector<Node> buttons;
    // The highlighted button is found by comparing days, so a window other than 1, 3 or 7
    // highlights none.
    const int current = v.window_days.get();
    for (const auto& [label, days] : kWindows) {
        buttons.push_back(el("button")
                              .key(label)
                              .cls(days == current ? "btn btn-small btn-primary" : "btn btn-small")
                              .on_click([window = v.window_days, days = days](const ui::Event&) {
                                  window.set(days);
                              })(text(label)));
    }
    return el("div").cls("home-window-picker")(std::move(buttons));
}

}  // namespace

// Each heading's text is also its key, so the headings of one table should differ from each other.
Node home_table_head(std::vector<std::string> cells) {
    std::vector<Node> th;
    for (auto& cell : cells) {
        // Copied first, because the move on the next line leaves the cell's content unspecified.
        const std::string key = cell;
        th.push_back(el("th").key(key)(text(std::move(cell))));
    }
    return el("thead")(el("tr")(std::move(th)));
}

// Rows appear only when runs were checked and some workflow still fails. In any other case the
// body is a message, picked by testing the possible reasons in a fixed order.
Node home_failing_card(const HomeView& v) {
    const auto& rows = v.failing;
    const std::size_t checked = v.held.runs;
    const std::size_t chains_with_runs = v.chains_with_runs;
    Node body;
    if (checked > 0 && !rows.empty()) {
        const auto& selected = v.console.run.get();
        std::vector<Node> trs;
        for (std::size_t i = 0; i < shown_rows(v, "failing", rows.size()); ++i) {
            const FailingRow& row = rows[i];
            // Workflow and run must both match, since the console may hold a different run of the
            // same workflow.
            const bool on =
                selected && selected->first == row.workflow && selected->second == row.run;
            // The key joins chain and workflow because a workflow can belong to several chains,
            // and its name alone would not tell such rows apart. The click handler captures the
            // run by value, since row refers into a list that a later render may replace.
            trs.push_back(
                el("tr")
                    .key(fmt::format("{}\n{}", row.chain, row.workflow))
                    .attr("title", "Show this run's action log")
                    .cls(on ? "data-row home-row-clickable home-row-selected"
                            : "data-row home-row-clickable")
                    .on_click([config = v.s.config, console = v.console,
                               run = ConsoleRun{row.workflow, row.run}](const ui::Event&) {
                        open_run_log(config, console, run);
                    })(
                        el("td").cls("name-cell")(
                            el("span").cls("home-caret")(text(on ? "▾" : "▸")),
                            el("div").cls("home-wf-cell")(
                                el("div").cls("home-wf-line")(
                                    el("span")
                                        .cls("home-wf-name")
                                        .attr("title", std::string(row.workflow))(
                                            text(std::string(row.workflow))),
                                    portal_button(workflow_link(v, row.workflow),
                                                  "Open this workflow in the Azure Portal")),
                                el("span")
                                    .cls("home-wf-chain")
                                    .attr("title", records::chain_display_name(v.names, row.chain))(
                                        text(records::chain_display_name(v.names, row.chain))))),
                        el("td")(el("span").cls("count-errors has-errors")(
                                     text(home_time_label(row.failed_at, v.clock))),
                                 el("span").cls("home-rel")(
                                     text(" " + home_paren_age_label(row.failed_at, v.clock)))),
                        el("td").attr("title", fmt::format("{} consecutive failure(s)",
                                                           row.consecutive_failures))(
                            text(std::to_string(row.consecutive_failures)))));
        }
        // The toggle sits beside the clipped div, not inside it, or a closed card could cut off
        // the button that opens it.
        body = ui::fragment(ui::nodes(
            el("div").cls(body_class(v, "failing"))(el("table").cls("data-table home-table")(
                home_table_head({"Workflow", "Failed at", "×"}), el("tbody")(std::move(trs)))),
            show_more(v, "failing", rows.size())));
    } else {
        std::string message;
        // Runs were checked and none is left failing, which is the good case. The branches after
        // this one have no runs at all and look for the reason.
        if (checked > 0) {
            message = fmt::format(
                "Nothing unrecovered in this window — {} run(s) checked across {} chain(s).",
                checked, chains_with_runs);
        } else if (v.poll.sweep_running.get()) {
            // Tested before the unread lists, so a sweep in progress reads as loading even when
            // earlier reads failed.
            message = "Loading run history…";
        } else if (!v.poll.unread_workflows.get().names.empty()) {
            // Some workflows could not be read. If no queue is unread the message blames the
            // workflow-runs API alone; otherwise it stays general.
            message =
                v.poll.unread_queues.get().names.empty()
                    ? "Could not read run history — the queue counts below came back fine, so "
                      "this is specific to the workflow-runs API. Check the errors listed under "
                      "the header."
                    : "Could not read run history. Check the errors listed under the header.";
        } else if (chains_with_runs > 0) {
            // Reached only when no workflow is listed as unread, so the empty result is put down
            // to Azure having no runs and not to a failed read.
            message = fmt::format(
                "Azure returned no runs for any of this profile's {} chain(s). Either the "
                "workflows have never run, or the Logic App name in this profile doesn't match "
                "the one deployed in this tenant.",
                chains_with_runs);
        } else if (v.s.chains_loading.get()) {
            message = session::kFetchingChainsText;
        } else {
            message = "No chains discovered yet.";
        }
        body = el("div").cls("empty-small")(text(std::move(message)));
    }
    // The window picker is in the header, outside the branches above, so the window can still be
    // changed when the card shows only a message.
    return card(
        "Still failing",
        ui::fragment(ui::nodes(el("span")
                                   .cls("card-count")
                                   .attr("title",
                                         "Workflows whose most recent finished run failed, with no "
                                         "successful run since. Recovered failures are excluded.")(
                                       text("no success since")),
                               window_picker(v))),
        std::move(body));
}

// Shows one row per live run. A run that serves several chains is not repeated; its chains are
// folded into one label.
Node home_running_card(const HomeView& v) {
    const auto& live = v.live;
    Node body;
    // A read that found no runs found none running.
    if (v.held.newest_read == 0) {
        body = el("div").cls("empty-small")(text("No run data loaded yet."));
    } else if (live.empty()) {
        body = el("div").cls("empty-small")(text("No workflows running right now."));
    } else {
        std::vector<Node> trs;
        for (std::size_t i = 0; i < shown_rows(v, "live_runs", live.size()); ++i) {
            const LiveRun& run = live[i];
            std::vector<std::string> chain_names;
            for (const auto& key : run.chain_keys)
                chain_names.push_back(records::chain_display_name(v.names, key));
            // A run may have no chain keys, and calling front() on an empty vector is undefined,
            // so the label falls back to an empty string.
            const std::string first = chain_names.empty() ? "" : chain_names.front();
            // Chains A, B and C show as "A +2" and a single chain as "A"; the cell's title lists
            // them all.
            const std::string chain_text =
                chain_names.size() > 1 ? fmt::format("{} +{}", first, chain_names.size() - 1)
                                       : first;
            // The run is part of the key because one workflow can have several runs live at the
            // same time.
            trs.push_back(
                el("tr")
                    .key(fmt::format("{}\n{}", run.workflow, run.run))
                    .cls("data-row")(
                        el("td").cls("name-cell")(
                            el("span").cls("home-live-dot")(),
                            el("div").cls("home-wf-cell")(
                                el("div").cls("home-wf-line")(
                                    el("span")
                                        .cls("home-wf-name")
                                        .attr("title", std::string(run.workflow))(
                                            text(std::string(run.workflow))),
                                    portal_button(workflow_link(v, run.workflow),
                                                  "Open this workflow in the Azure Portal")),
                                el("span")
                                    .cls("home-wf-chain")
                                    .attr("title", fmt::format("{}", fmt::join(chain_names, ", ")))(
                                        text(chain_text)))),
                        el("td")(text(home_time_label(run.started, v.clock))),
                        el("td")(text(home_duration_label(run.started, v.clock)))));
        }
        body = ui::fragment(ui::nodes(
            el("div").cls(body_class(v, "live_runs"))(el("table").cls("data-table home-table")(
                home_table_head({"Workflow", "Started", "Elapsed"}), el("tbody")(std::move(trs)))),
            show_more(v, "live_runs", live.size())));
    }
    return card("Workflows running",
                el("span").cls("card-count")(text(
                    fmt::format("as of {}", home_unix_time_label(v.held.newest_read, v.clock)))),
                std::move(body));
}

// Rows and the toggle's total count queues, not messages: two queues holding 40 messages each give
// two rows and no toggle.
Node home_dead_letter_card(const HomeView& v) {
    const auto& rows = v.dead_letters;
    if (rows.empty()) return ui::placeholder();
    std::vector<Node> trs;
    for (std::size_t i = 0; i < shown_rows(v, "dlq", rows.size()); ++i) {
        const DeadLetterRow& row = rows[i];
        trs.push_back(
            el("tr")
                .key(row.chain + "\n" + row.queue)
                .cls("data-row")(
                    el("td").cls("name-cell")(el("div").cls("home-wf-cell")(
                        el("span").cls("home-wf-name").attr("title", row.queue)(text(row.queue)),
                        el("span")
                            .cls("home-wf-chain")
                            .attr("title", records::chain_display_name(v.names, row.chain))(
                                text(records::chain_display_name(v.names, row.chain))))),
                    el("td")(el("span").cls("count-errors has-errors")(
                        text(std::to_string(row.dead_letters))))));
    }
    // The time is that of the newest queue counts, which is tracked apart from the run reads, so
    // it can differ from the time on the running card.
    return card("Dead-letter backlog",
                el("span").cls("card-count")(text(fmt::format(
                    "as of {}", home_unix_time_label(
                                    static_cast<std::int64_t>(v.newest_counts_read), v.clock)))),
                ui::fragment(ui::nodes(
                    el("div").cls(body_class(v, "dlq"))(el("table").cls("data-table home-table")(
                        home_table_head({"Queue", "Messages"}), el("tbody")(std::move(trs)))),
                    show_more(v, "dlq", rows.size()))));
}

// The list arrives already chosen, and nothing here compares the rates. The 10-point rule in the
// card's title is plain text, so it has to be changed together with the code that picks the
// regressions.
Node home_regression_card(const HomeView& v) {
    const auto& list = v.regressions;
    if (list.empty()) return ui::placeholder();
    std::vector<Node> trs;
    for (std::size_t i = 0; i < shown_rows(v, "regressions", list.size()); ++i) {
        const services::Regression& r = list[i];
        // There is one row per chain, so the chain alone is the key. Both rates are rounded for
        // display: a latest of 79.6 against a mean of 95.4 reads 80% and 95%.
        trs.push_back(el("tr").key(r.chain).cls("data-row")(
            el("td")
                .cls("name-cell")
                .attr("title", records::chain_display_name(v.names, r.chain))(
                    text(records::chain_display_name(v.names, r.chain))),
            el("td")(el("span").cls("count-errors has-errors")(text(percent(r.latest)))),
            el("td")(text(percent(r.mean)))));
    }
    // Dated by the newest entry in the history read from the profile's files, not by the last
    // sweep.
    return card(
        "Success-rate regressions",
        el("span")
            .cls("card-count")
            .attr("title",
                  "Chains whose latest success rate is more than 10 points below their own recent "
                  "average.")(text(fmt::format(
                "as of {}",
                home_unix_time_label(static_cast<std::int64_t>(newest_history_at(v.files.history)),
                                     v.clock)))),
        ui::fragment(ui::nodes(
            el("div").cls(body_class(v, "regressions"))(el("table").cls("data-table home-table")(
                home_table_head({"Chain", "Now", "Avg"}), el("tbody")(std::move(trs)))),
            show_more(v, "regressions", list.size()))));
}

}  // namespace zolm::features
