#include "features/home/home_panel.hpp"

#include <cmath>
#include <numeric>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "base/text.hpp"
#include "features/common/portal_button.hpp"
#include "features/common/refresh_button.hpp"
#include "records/chain_names.hpp"
#include "services/azure/portal_links.hpp"
#include "ui/hooks.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Node;
using ui::text;

// Interval choices: (label, seconds).
constexpr std::pair<const char*, std::uint64_t> kIntervals[] = {
    {"10s", 10}, {"30s", 30}, {"1m", 60}, {"5m", 300}};
constexpr std::pair<const char*, int> kWindows[] = {{"Today", 1}, {"3d", 3}, {"7d", 7}};
constexpr std::uint64_t kMaxCallsPerSecond = 2;

// Everything one render works from.
struct View {
    const HomePanelProps& props;
    const session::ProfileSession& s;
    HomeClock clock;
    HomePollSignals poll;
    HomeOverviewSignals overview;
    HomeConsoleSignals console;
    ui::Signal<int> window_days;
    ui::Signal<std::set<std::string>> expanded;
    const HomeFiles& files;
    const session::ChainNames& names;
    std::uint64_t newest_check = 0;
};

// A closed card body is exactly this many rows high and clips the rest.
constexpr std::size_t kCollapsedRows = 5;

std::string body_class(const View& v, const std::string& key) {
    return v.expanded.get().contains(key) ? "home-card-body expanded" : "home-card-body";
}

// The rows a card mounts: all of them once opened, else the ones its closed body shows. An estate
// with thousands of failing workflows would otherwise build thousands of hidden rows each render.
std::size_t shown_rows(const View& v, const std::string& key, std::size_t total) {
    return v.expanded.get().contains(key) ? total : std::min(total, kCollapsedRows);
}

Node show_more(const View& v, std::string key, std::size_t total) {
    return ui::component(ShowMore, ShowMoreProps{v.expanded, std::move(key), total}, "ShowMore");
}

Node table_head(std::vector<std::string> cells) {
    std::vector<Node> th;
    for (auto& cell : cells) {
        const std::string key = cell;
        th.push_back(el("th").key(key)(text(std::move(cell))));
    }
    return el("thead")(el("tr")(std::move(th)));
}

Node card(std::string title, Node header_extra, Node body) {
    return el("div").cls("app-card home-card")(
        el("div").cls("card-header")(el("h3")(text(std::move(title))), std::move(header_extra)),
        std::move(body));
}

std::string workflow_link(const View& v, std::string_view workflow) {
    const auto& c = v.s.config;
    const auto& location = v.s.site_location.get();
    return azure::workflow_portal_url(
        c.tenant, c.subscription, c.resource_group, c.app_name, workflow,
        location ? std::optional<std::string_view>(*location) : std::nullopt);
}

// ---- header ----------------------------------------------------------------------------------

Node poll_bar(const View& v) {
    const auto& p = v.poll;
    std::vector<Node> parts;
    if (p.sweep_running.get()) {
        parts.push_back(el("span").cls("home-live-dot")());
        parts.push_back(text("polling chains… · "));
    } else if (p.polling_enabled.get()) {
        const double duration = p.sweep_duration_secs.get();
        parts.push_back(text(fmt::format(
            "auto every {}s{} · ", p.poll_interval_secs.get() + p.poll_backoff_secs.get(),
            duration > 0 ? fmt::format(" (sweep {}s)", std::llround(duration)) : "")));
    } else {
        parts.push_back(text("chain polling paused · "));
    }
    parts.push_back(text(fmt::format(
        "chains {} · checks {} · functions {}",
        home_unix_time_label(static_cast<std::int64_t>(v.newest_check), v.clock),
        home_unix_time_label(static_cast<std::int64_t>(v.overview.resource_health_at.get()),
                             v.clock),
        home_unix_time_label(static_cast<std::int64_t>(v.files.functions.last_fetched), v.clock))));
    // A warning at the end of the bar, explained by its title.
    auto warning = [](std::string title, std::string label) {
        return el("span")
            .cls("count-errors has-errors")
            .attr("title", std::move(title))(text(std::move(label)));
    };
    if (const auto count = p.poll_error_count.get(); count != 0) {
        parts.push_back(
            warning("Some workflows or queues failed to read on the last sweep — "
                    "full detail is in the Activity log.",
                    fmt::format(" · {} read error(s)", count)));
    }
    if (const auto backoff = p.poll_backoff_secs.get(); backoff != 0) {
        parts.push_back(
            warning("Azure is throttling or resetting connections, so polling has "
                    "backed off to reduce load.",
                    fmt::format(" · backing off ({}s)", backoff)));
    }
    return el("span").cls("home-asof")(std::move(parts));
}

Node interval_chooser(const View& v) {
    const std::size_t calls = sweep_call_count(v.s.chains.get());
    const std::uint64_t current = v.poll.poll_interval_secs.get();
    std::vector<Node> buttons;
    for (const auto& [label, secs] : kIntervals) {
        buttons.push_back(el("button")
                              .key(label)
                              .cls(secs == current ? "btn btn-small btn-primary" : "btn btn-small")
                              .on_click([poll = v.poll, secs = secs](const ui::Event&) {
                                  poll.interval_user_set.set(true);
                                  poll.poll_interval_secs.set(secs);
                              })(text(label)));
    }
    return el("div")
        .cls("home-window-picker")
        .attr("title", fmt::format("Chain-poll interval. A sweep costs {} Azure call(s); {}s keeps "
                                   "that under {}/second. Faster settings risk throttling the "
                                   "whole subscription.",
                                   calls, recommended_poll_interval(calls),
                                   kMaxCallsPerSecond))(std::move(buttons));
}

Node header(const View& v) {
    const bool enabled = v.poll.polling_enabled.get();
    const bool busy = v.overview.loading.get() || v.poll.sweep_running.get();
    return el("div").cls("view-header")(
        el("h2")(text("Overview")), poll_bar(v), interval_chooser(v),
        el("button")
            .cls("icon-refresh-btn")
            .attr("title", enabled ? "Pause background polling" : "Resume background polling")
            .on_click([poll = v.poll](const ui::Event&) {
                poll.polling_enabled.set(!poll.polling_enabled.peek());
            })(text(enabled ? "⏸" : "▶")),
        refresh_button("Refresh now", busy,
                       [s = v.s, poll = v.poll, overview = v.overview, clock = v.props.clock] {
                           start_overview_load(s.config, overview);
                           start_home_sweep(s, poll, clock);
                       }));
}

Node notice_box(const View& v) {
    const std::uint8_t error_class = v.poll.poll_error_class.get();
    const auto& errors = v.poll.poll_errors.get();
    if (error_class == services::kNoPollErrorClass) {
        if (errors.empty()) return ui::placeholder();
        std::vector<Node> lines;
        for (std::size_t i = 0; i < errors.size() && i < 3; ++i) {
            lines.push_back(
                el("div")
                    .key(fmt::format("e{}", i))
                    .cls("home-poll-error-line")(text(home_error_first_line(errors[i]))));
        }
        if (errors.size() > 3) {
            lines.push_back(el("div").key("more").cls("home-poll-error-line home-poll-error-hint")(
                text(fmt::format("…and {} more — see the Activity log.", errors.size() - 3))));
        }
        return el("div").cls("az-error home-poll-errors")(std::move(lines));
    }
    const auto cls = static_cast<services::PollErrorClass>(error_class);
    return el("div").cls("az-error home-poll-errors")(
        el("div").cls("home-poll-error-line")(text(std::string(poll_class_notice(cls)))),
        el("div").cls("home-poll-error-line home-poll-error-hint")(
            text("Full detail is in the Activity log.")),
        ui::when(cls == services::PollErrorClass::SessionExpired,
                 el("div").style("margin-top:8px;")(
                     el("button")
                         .cls("btn btn-small btn-primary")
                         .on_click([s = v.s, poll = v.poll, overview = v.overview,
                                    clock = v.props.clock](const ui::Event&) {
                             sign_in_again(s, poll, overview, clock);
                         })(text("Sign in again")))),
        ui::when(
            cls == services::PollErrorClass::MissingRole,
            el("div")
                .cls("home-poll-error-line home-poll-error-hint")
                .style("margin-top:4px;")(
                    text("Check with: "),
                    el("code").style("font-family:monospace; background:var(--bg2); padding:1px "
                                     "5px; border-radius:3px;")(
                        text("az role assignment list --assignee <you> --scope <logic "
                             "app id> --include-inherited")),
                    text(" — Reader is not enough for hostruntime calls; Contributor is."))));
}

Node overview_errors(const View& v) {
    const auto& errors = v.overview.errors.get();
    if (errors.empty()) return ui::placeholder();
    std::vector<Node> lines;
    for (const auto& line : errors)
        lines.push_back(el("div").key(line).cls("home-poll-error-line")(text(line)));
    return el("div").cls("az-error")(std::move(lines));
}

// ---- cards -----------------------------------------------------------------------------------

Node window_picker(const View& v) {
    std::vector<Node> buttons;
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

Node failing_card(const View& v, const std::vector<FailingRow>& rows, std::size_t checked,
                  std::size_t chains_with_runs) {
    Node body;
    if (checked > 0 && !rows.empty()) {
        const auto& selected = v.console.run.get();
        std::vector<Node> trs;
        for (std::size_t i = 0; i < shown_rows(v, "failing", rows.size()); ++i) {
            const FailingRow& row = rows[i];
            const bool on =
                selected && selected->first == row.workflow && selected->second == row.run;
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
        body = ui::fragment(ui::nodes(
            el("div").cls(body_class(v, "failing"))(el("table").cls("data-table home-table")(
                table_head({"Workflow", "Failed at", "×"}), el("tbody")(std::move(trs)))),
            show_more(v, "failing", rows.size())));
    } else {
        std::string message;
        if (checked > 0) {
            message = fmt::format(
                "Nothing unrecovered in this window — {} run(s) checked across {} chain(s).",
                checked, chains_with_runs);
        } else if (v.poll.sweep_running.get()) {
            message = "Loading run history…";
        } else if (v.poll.poll_error_count.get() > 0) {
            message =
                "Could not read run history — the queue counts below came back fine, so this is "
                "specific to the workflow-runs API. Check the errors listed under the header.";
        } else if (chains_with_runs > 0) {
            message = fmt::format(
                "Azure returned no runs for any of this profile's {} chain(s). Either the "
                "workflows have never run, or the Logic App name in this profile doesn't match "
                "the one deployed in this tenant.",
                chains_with_runs);
        } else {
            message = "No chains discovered yet.";
        }
        body = el("div").cls("empty-small")(text(std::move(message)));
    }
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

Node running_card(const View& v, const std::vector<LiveRun>& live, std::size_t checked) {
    Node body;
    if (checked == 0) {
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
            const std::string first = chain_names.empty() ? "" : chain_names.front();
            const std::string chain_text =
                chain_names.size() > 1 ? fmt::format("{} +{}", first, chain_names.size() - 1)
                                       : first;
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
                table_head({"Workflow", "Started", "Elapsed"}), el("tbody")(std::move(trs)))),
            show_more(v, "live_runs", live.size())));
    }
    return card(
        "Workflows running",
        el("span").cls("card-count")(text(fmt::format(
            "as of {}", home_unix_time_label(static_cast<std::int64_t>(v.newest_check), v.clock)))),
        std::move(body));
}

Node dead_letter_card(const View& v, const std::vector<DeadLetterRow>& rows) {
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
    return card(
        "Dead-letter backlog",
        el("span").cls("card-count")(text(fmt::format(
            "as of {}", home_unix_time_label(static_cast<std::int64_t>(v.newest_check), v.clock)))),
        ui::fragment(
            ui::nodes(el("div").cls(body_class(v, "dlq"))(el("table").cls("data-table home-table")(
                          table_head({"Queue", "Messages"}), el("tbody")(std::move(trs)))),
                      show_more(v, "dlq", rows.size()))));
}

std::string percent(double value) {
    return fmt::format("{}%", std::llround(value));
}

Node regression_card(const View& v, const std::vector<services::Regression>& list) {
    if (list.empty()) return ui::placeholder();
    std::vector<Node> trs;
    for (std::size_t i = 0; i < shown_rows(v, "regressions", list.size()); ++i) {
        const services::Regression& r = list[i];
        trs.push_back(el("tr").key(r.chain).cls("data-row")(
            el("td")
                .cls("name-cell")
                .attr("title", records::chain_display_name(v.names, r.chain))(
                    text(records::chain_display_name(v.names, r.chain))),
            el("td")(el("span").cls("count-errors has-errors")(text(percent(r.latest)))),
            el("td")(text(percent(r.mean)))));
    }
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
                table_head({"Chain", "Now", "Avg"}), el("tbody")(std::move(trs)))),
            show_more(v, "regressions", list.size()))));
}

// ---- tiles and console -----------------------------------------------------------------------

Node tile(std::string label, std::string value, std::string sub, bool bad,
          std::string left_out = {}) {
    std::string key = label;
    return ui::component(StatTile,
                         StatTileProps{std::move(label), std::move(value), std::move(sub), bad,
                                       std::move(left_out)},
                         "StatTile")
        .key(std::move(key));
}

// The tile of a count over per-app reads: "—" while unknown or when every read failed, and
// marked when it leaves some out.
Node partial_tile(std::string label, const std::optional<PartialCount>& figure, std::string sub,
                  std::string_view left_out_what) {
    if (!figure) return tile(std::move(label), "—", std::move(sub), false);
    std::string left_out;
    if (figure->left_out != 0)
        left_out =
            fmt::format("Leaves out {} {} could not be read.", figure->left_out, left_out_what);
    const std::string value = partial_count_figure(*figure);
    return tile(std::move(label), value, std::move(sub), value != "—" && figure->count != 0,
                std::move(left_out));
}

Node console_card(const View& v) {
    const auto& selected = v.console.run.get();
    if (!selected) return ui::placeholder();
    const auto& [workflow, run] = *selected;
    Node body;
    const auto& actions = v.console.actions.get();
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
            failed.push_back(el("div")
                                 .key(fmt::format("{}\n{}", i, action.name))
                                 .cls("home-console-err")(
                                     el("div")
                                         .cls("home-console-name")
                                         .attr("title", action.name)(text(action.name)),
                                     el("pre").cls("home-console-body")(text(
                                         action.error.value_or("(no error message returned)")))));
        }
        if (!failed.empty()) {
            parts.push_back(el("div").cls("home-section-label")(text("Failed actions")));
            parts.push_back(ui::fragment(std::move(failed)));
        }
        std::vector<Node> trs;
        for (std::size_t i = 0; i < actions.size(); ++i) {
            const auto& action = actions[i];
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
            table_head({"Action", "Status", "Detail"}), el("tbody")(std::move(trs))));
        body = ui::fragment(std::move(parts));
    } else {
        body = el("div").cls("empty-small")(text("No actions reported for this run."));
    }
    return el("div").cls("app-card home-card home-console")(
        el("div").cls("card-header")(
            el("h3").attr("title", workflow)(text(fmt::format("Run log — {}", workflow))),
            el("span").cls("card-count").attr("title", run)(text(short_run_label(run))),
            el("button")
                .cls("btn btn-small")
                .style("margin-left:auto;")
                .on_click([console = v.console](const ui::Event&) { close_run_log(console); })(
                    text("Close"))),
        std::move(body));
}

}  // namespace

ui::Node StatTile(const StatTileProps& props) {
    std::string cls = props.bad ? "home-tile home-tile-bad" : "home-tile";
    if (!props.left_out.empty()) cls += " home-tile-warn";
    return el("div")
        .cls(std::move(cls))
        .attr_if(!props.left_out.empty(), "title", props.left_out)(
            el("div").cls("home-tile-label")(text(props.label)),
            el("div").cls("home-tile-value")(text(props.value)),
            el("div").cls("home-tile-sub")(text(props.sub)));
}

ui::Node ShowMore(const ShowMoreProps& props) {
    if (props.total <= kCollapsedRows) return ui::placeholder();
    const bool open = props.expanded.get().contains(props.key);
    return el("button")
        .cls("btn btn-small home-show-more")
        .on_click([expanded = props.expanded, key = props.key](const ui::Event&) {
            expanded.update([&](std::set<std::string>& keys) {
                if (!keys.erase(key)) keys.insert(key);
            });
        })(text(open ? "Show less" : fmt::format("Show all {}", props.total)));
}

ui::Node HomePanel(const HomePanelProps& props) {
    using ui::use_signal;
    const session::ProfileSession& s = props.session;

    const HomePollSignals poll{use_signal<std::uint64_t>(0),
                               use_signal(false),
                               use_signal(true),
                               use_signal<std::uint64_t>(10),
                               use_signal(false),
                               use_signal<std::size_t>(0),
                               use_signal(std::vector<std::string>{}),
                               use_signal<std::uint8_t>(services::kNoPollErrorClass),
                               use_signal(0.0),
                               use_signal<std::uint64_t>(0),
                               use_signal<std::uint64_t>(0),
                               use_signal(false)};
    const HomeOverviewSignals overview{
        use_signal(false),
        use_signal(std::optional<std::pair<std::size_t, std::size_t>>{}),
        use_signal<std::uint64_t>(0),
        use_signal(std::optional<PartialCount>{}),
        use_signal(std::optional<PartialCount>{}),
        use_signal(std::optional<azure::MonthToDateCost>{}),
        use_signal(std::vector<std::string>{})};
    const HomeConsoleSignals console{use_signal(std::optional<ConsoleRun>{}),
                                     use_signal(std::vector<azure::RunAction>{}), use_signal(false),
                                     use_signal(std::optional<std::string>{})};
    const HomeFilesSignals files{use_signal(std::optional<HomeFiles>{})};
    const auto window_days = use_signal(3);
    const auto expanded = use_signal(std::set<std::string>{});

    // Once, after the first render: the overview load, the scheduler and the clock.
    ui::use_effect([s, poll, overview, clock = props.clock] {
        start_overview_load(s.config, overview);
        start_home_poll_tasks(s, poll, clock);
    });
    // The interval follows the chains until the user picks one.
    ui::use_effect([chains = s.chains, poll] {
        const auto& list = chains.get();
        if (list.empty() || poll.interval_user_set.get()) return;
        poll.poll_interval_secs.set(recommended_poll_interval(sweep_call_count(list)));
    });
    // The files are read off the UI thread, again within a second of this process replacing one
    // (a check's history, the health cache, the Functions tab's cache).
    ui::use_effect([s, files] { watch_home_files(s.profile_dir, s.config, files); });

    poll.clock_tick.get();
    const HomeClock clock = props.clock();
    static const HomeFiles kNoFiles;
    const auto& read_files = files.files.get();
    const HomeFiles& f = read_files ? *read_files : kNoFiles;

    // The health in use: the session's, or the cached one until a check or sweep fills it.
    const bool live_health = !s.chain_health.get().empty();
    const auto& health = live_health ? s.chain_health.get() : f.health_cache.health;
    const auto& checked_map = live_health ? s.last_checked.get() : f.health_cache.last_checked;
    std::uint64_t newest_check = 0;
    for (const auto& [label, at] : checked_map)
        newest_check = std::max(newest_check, at);

    const auto& runs = s.run_digests.get();
    const auto& queue_counts = s.queue_counts_by_chain.get();
    const int days = window_days.get();
    const auto failing = failing_rows(runs, failing_window_start(days, clock));
    const auto live = running_runs(runs);
    const auto dead_rows = dead_letter_rows(queue_counts);
    const auto regressions = regressions_list(f.history);
    const std::size_t checked = runs_checked(runs);

    const View v{props,       s,           clock,    poll, overview,
                 console,     window_days, expanded, f,    s.chain_names.get(),
                 newest_check};

    // Tiles.
    std::int64_t dead_letters = 0;
    if (!queue_counts.empty()) {
        for (const auto& row : dead_rows)
            dead_letters += row.dead_letters;
    } else {
        for (const auto& [label, h] : health)
            dead_letters += h.dead_letters;
    }
    std::uint64_t stuck = 0;
    for (const auto& [label, h] : health)
        stuck += h.stuck_count;
    std::uint64_t function_errors = 0;
    for (const auto& [app, metrics] : f.functions.metrics) {
        for (const auto& m : metrics)
            function_errors += m.errors;
    }

    std::optional<std::pair<std::size_t, std::size_t>> unhealthy =
        overview.unhealthy_resources.get();
    std::uint64_t unhealthy_at = overview.resource_health_at.get();
    if (!unhealthy && !f.resource_health.rows.empty()) {
        unhealthy = std::pair{unhealthy_resource_count(f.resource_health.rows),
                              f.resource_health.rows.size()};
        unhealthy_at = f.resource_health.last_fetched;
    }
    const auto drift = overview.config_drift_count.get();
    const auto gaps = overview.rbac_gap_count.get();
    const auto& cost = overview.month_cost.get();

    std::vector<Node> tiles;
    tiles.push_back(tile("Still failing", std::to_string(failing.size()),
                         fmt::format("{} · {}", days > 1 ? fmt::format("last {}d", days) : "today",
                                     home_age_label(newest_check, clock)),
                         !failing.empty()));
    tiles.push_back(tile("Running now", std::to_string(live.size()),
                         fmt::format("{} chain(s)", running_chain_count(live)), false));
    tiles.push_back(tile("Dead letters", std::to_string(dead_letters),
                         fmt::format("{} queue(s)", dead_rows.size()), dead_letters > 0));
    tiles.push_back(
        tile("Unhealthy res.", unhealthy ? std::to_string(unhealthy->first) : "—",
             // A read that found no resources is a figure too, not a load still under way.
             unhealthy
                 ? fmt::format("of {} · {}", unhealthy->second, home_age_label(unhealthy_at, clock))
                 : "loading…",
             unhealthy && unhealthy->first != 0));
    tiles.push_back(tile("Function errors", std::to_string(function_errors),
                         f.functions.last_fetched != 0
                             ? home_age_label(f.functions.last_fetched, clock)
                             : "see Functions tab",
                         function_errors > 0));
    tiles.push_back(
        partial_tile("Config drift", drift,
                     trim(s.config.app_config_store).empty() ? "no store set" : "vs App Config",
                     "Function App(s) whose settings"));
    tiles.push_back(
        partial_tile("RBAC gaps", gaps, "identities, no roles", "identity(ies) whose roles"));
    tiles.push_back(tile("Stuck runs", std::to_string(stuck), "all chains", stuck != 0));
    tiles.push_back(
        tile("Cost MTD",
             // Adding 0.0 turns a rounded -0 into 0.
             cost ? fmt::format("{} {}", std::nearbyint(cost->total) + 0.0, cost->currency) : "—",
             "this res. group", false));

    return el("div").cls("view-panel home-panel")(
        header(v), notice_box(v),
        el("div").cls("home-grid")(failing_card(v, failing, checked, runs.size()),
                                   running_card(v, live, checked), dead_letter_card(v, dead_rows),
                                   regression_card(v, regressions)),
        el("div").cls("home-section-label")(text("Indicators")),
        el("div").cls("home-tiles")(std::move(tiles)), overview_errors(v), console_card(v));
}

}  // namespace zolm::features
