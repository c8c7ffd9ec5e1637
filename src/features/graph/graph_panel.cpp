/*
 * Renders the toolbar, chips, legend and node filter for a chain graph, and starts a drawing job
 * when what is drawn changes. The chain list becomes a shared model; the clicks and ticks of the
 * user go into signals for the chosen group and the hidden nodes. An effect reads those signals
 * together with the model and the tab state, takes a new run number and spawns a task that builds
 * a script and evaluates it in the page. The render and the drawing meet just in these signals and
 * in the shared draw state, whose run number decides which finished job may reach the page.
 */
#include "features/graph/graph_panel.hpp"
#include <fmt/format.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "features/graph/graph_model.hpp"
#include "features/graph/graph_state.hpp"
#include "ui/hooks.hpp"
#include "ui/task.hpp"
#include "ui/window_services.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

using Hidden = std::set<std::string>;

// The model shared between renders and drawing jobs; equal models compare equal, so a rebuilt
// model that did not change draws nothing new.
struct ModelRef {
    // Null when the chains gave no model; the panel then shows its empty text and the effect
    // starts no drawing.
    std::shared_ptr<const GraphModel> model;

    // The pointer test comes first because it is cheap and also settles the case of two null refs,
    // which are equal. One null and one set ref are unequal, and two separate models are compared
    // by content, so a rebuild with the same nodes and links counts as no change.
    bool operator==(const ModelRef& other) const {
        if (model == other.model) return true;
        return model && other.model && *model == *other.model;
    }
};

ModelRef make_model(const session::ChainList& chains) {
    auto model = build_graph_model(chains);
    if (!model) return {};
    return {std::make_shared<const GraphModel>(std::move(*model))};
}

// Which drawing is the newest, and whether the page has D3 yet. Shared with the drawing tasks.
struct DrawState {
    // Raised by the effect for each drawing it starts, so the first run is 1 and 0 means that none
    // has started.
    std::uint64_t latest = 0;
    // Set by the first drawing that reaches the page, not by the first one started, since a
    // superseded run returns before it loads anything.
    bool d3_loaded = false;
};

// Builds the drawing's script off the UI thread and hands it to the page, unless a newer drawing
// started meanwhile: a slow build never covers the graph of a newer filter or group.
ui::Task draw_graph(std::shared_ptr<DrawState> state, std::uint64_t run, ModelRef ref,
                    std::string group, Hidden hidden) {
    // The job owns copies of the group and the hidden set and shares ownership of the model, so a
    // new model set during the build neither frees nor alters the one being read. The model must
    // not be null here; the effect checks that before it spawns the task.
    auto job = ui::blocking([ref, group = std::move(group), hidden = std::move(hidden)] {
        return graph_draw_script(graph_drawing(*ref.model, group, hidden));
    });
    auto script = co_await job;
    // This has to be tested after the wait, because the number can only have moved on while the
    // job ran. If run 3 is still building when a filter change starts run 4, latest is 4, so run 3
    // ends here and its script is dropped. A build that failed ends here too, which leaves the
    // page's last drawing as it was.
    if (state->latest != run || !script.ok()) co_return;
    // D3 has to go in ahead of the first drawing. There is no wait between this test and setting
    // the flag, so two drawings cannot both find it false and load the bundle twice.
    if (!state->d3_loaded) {
        ui::eval(graph_d3_script());
        state->d3_loaded = true;
    }
    ui::eval(script.value());
}

const char* group_class(NodeGroup group) {
    switch (group) {
        case NodeGroup::Http:
            return "graph-dot graph-dot-http";
        case NodeGroup::Queue:
            return "graph-dot graph-dot-queue";
        case NodeGroup::Blob:
            return "graph-dot graph-dot-blob";
        case NodeGroup::Recurrence:
            return "graph-dot graph-dot-recurrence";
        case NodeGroup::Generic:
            // Leaves the switch for the return below, which also serves a value outside the enum,
            // so a row gets a dot class in every case.
            break;
    }
    return "graph-dot graph-dot-generic";
}

Node legend() {
    const auto entry = [](const char* swatch, const char* label) {
        return el("div").cls("graph-legend-item")(el("span").cls(swatch), text(label));
    };
    return el("div").cls("graph-legend")(
        entry("graph-swatch graph-swatch-http", "HTTP trigger"),
        entry("graph-swatch graph-swatch-queue", "Queue trigger"),
        entry("graph-swatch graph-swatch-recurrence", "Recurrence"),
        entry("graph-line-swatch graph-line-queue", "Queue link"),
        entry("graph-line-swatch graph-line-eventgrid", "EventGrid"),
        entry("graph-line-swatch graph-line-invoke", "Invoke (child)"));
}

// The arguments of one chip_row call. The model and the selected label are references to the
// caller's data and must not be kept after the call; the signals are held by value because the
// click handlers copy them and run later.
struct ChipsView {
    const GraphModel& model;
    const std::string& selected;
    bool expanded;
    ui::Signal<std::string> selected_group;
    ui::Signal<bool> groups_expanded;
};

Node chip_row(const ChipsView& v) {
    // Compares labels, so the active mark follows the model even when its groups were rebuilt in
    // another order.
    const auto chip_class = [&](std::string_view label, const char* base) {
        return std::string(base) + (v.selected == label ? " active" : "");
    };
    std::vector<Node> chips;
    // The literal in the key is split because a hex escape takes in every hex digit that follows:
    // written in one piece, the \x01 would swallow the a of "all". The control character in front
    // keeps this key apart from the group chips, whose keys start with "group:".
    chips.push_back(el("button")
                        .cls(chip_class(kAllGroups, "graph-chip"))
                        .on_click([sel = v.selected_group](const Event&) {
                            sel.set(std::string(kAllGroups));
                        })(text("All"))
                        .key("\x01"
                             "all"));
    const auto cut = cut_chips(v.model.groups.size(), v.expanded);
    for (std::size_t i = 0; i < cut.shown; ++i) {
        const auto& group = v.model.groups[i];
        const auto count = std::to_string(group.step_count);
        // The handler copies the label, since the reference to the group ends with this call while
        // the click comes later. The label is also the key, so a chip keeps its identity when the
        // groups change places.
        chips.push_back(el("button")
                            .cls(chip_class(group.label, "graph-chip graph-chip-group"))
                            .attr("title", group.label + " \u2014 " + count + " workflows")
                            .on_click([sel = v.selected_group, label = group.label](const Event&) {
                                sel.set(label);
                            })(text(group.label + " (" + count + ")"))
                            .key("group:" + group.label));
    }
    if (cut.more > 0) {
        chips.push_back(el("button")
                            .cls("graph-chip graph-chip-more")
                            .on_click([open = v.groups_expanded](const Event&) { open.set(true); })(
                                text(fmt::format("+{} more", cut.more)))
                            .key("\x01"
                                 "more"));
    }
    if (cut.less) {
        chips.push_back(el("button")
                            .cls("graph-chip graph-chip-more")
                            .on_click([open = v.groups_expanded](const Event&) {
                                open.set(false);
                            })(text("less"))
                            .key("\x01"
                                 "less"));
    }
    return el("div").cls("graph-chips")(std::move(chips));
}

Node filter_popover(const ModelRef& ref, const Hidden& hidden, const std::string& search,
                    ui::Signal<Hidden> hidden_nodes, ui::Signal<std::string> node_search) {
    const GraphModel& model = *ref.model;
    const auto total = model.nodes.size();
    std::string title = std::to_string(total) + " nodes";
    if (!hidden.empty()) title += " \u00b7 " + std::to_string(hidden.size()) + " hidden";

    std::vector<Node> actions;
    if (!hidden.empty()) {
        actions.push_back(
            el("button")
                .cls("graph-link-btn graph-link-btn-accent")
                .on_click([hidden_nodes](const Event&) { hidden_nodes.set({}); })(text("Show all"))
                .key("show"));
    }
    // Decided at render time and captured by the handler, so that a click does what the button's
    // text said when it was drawn.
    const bool all_hidden = hidden.size() == total;
    actions.push_back(el("button")
                          .cls("graph-link-btn")
                          .on_click([hidden_nodes, all_hidden, ref](const Event&) {
                              if (all_hidden) {
                                  hidden_nodes.set({});
                                  return;
                              }
                              // Takes every node of the model, not just the rows that match the
                              // search, so "Hide all" with a search typed in also hides nodes that
                              // are not listed. The captured ref keeps the model alive until the
                              // click.
                              Hidden every;
                              for (const auto& node : ref.model->nodes)
                                  every.insert(node.id);
                              hidden_nodes.set(std::move(every));
                          })(text(all_hidden ? "Show all" : "Hide all"))
                          .key("toggle"));

    const auto terms = search_terms(search);
    std::vector<Node> rows;
    for (const auto& node : model.nodes) {
        // The search narrows this list alone; the title's counts, the hidden set and the drawing
        // do not depend on it.
        if (!node_matches_search(node.id, terms)) continue;
        const bool is_hidden = hidden.contains(node.id);
        rows.push_back(
            el("label")
                .cls(is_hidden ? "graph-row graph-row-hidden" : "graph-row")
                .key(node.id)(
                    el("input")
                        .attr("type", "checkbox")
                        .checked(!is_hidden)
                        .on_change([hidden_nodes, id = node.id](const Event& e) {
                            // Starts from the signal's present value instead of the set this row
                            // was rendered with, so two boxes ticked before the next render both
                            // count. A ticked box means shown, hence the erase. The changed copy
                            // is then set as a whole, which is what wakes the drawing effect.
                            auto next = hidden_nodes.peek();
                            if (e.checked) {
                                next.erase(id);
                            } else {
                                next.insert(id);
                            }
                            hidden_nodes.set(std::move(next));
                        }),
                    el("span").cls(group_class(node.group)),
                    el("span").cls("graph-row-name").attr("title", node.id)(text(node.id))));
    }
    Node empty = ui::when(rows.empty(), el("div").cls("graph-no-match")(text("No matches")));

    return el("div").cls("graph-popover")(
        el("div").cls("graph-popover-head")(
            el("span").cls("graph-popover-title")(text(title)),
            el("div").cls("graph-popover-actions")(std::move(actions))),
        el("div").cls("graph-search")(
            el("input")
                .cls("graph-search-input")
                .attr("placeholder", "Search nodes\u2026 (space-separated terms)")
                .attr("autocomplete", "off")
                .attr("autocorrect", "off")
                .attr("autocapitalize", "off")
                .attr("spellcheck", "false")
                .value(search)
                .on_input([node_search](const std::string& v) { node_search.set(v); })),
        el("div").cls("graph-list")(std::move(empty), std::move(rows)));
}

}  // namespace

// Every hook is called before the early return for a missing model, so the hooks run in the same
// number and order whether or not there is a graph to show. Keep new hooks above that return.
Node GraphPanel(const GraphPanelProps& props) {
    auto selected_group = ui::use_signal(std::string(kAllGroups));
    auto groups_expanded = ui::use_signal(false);
    auto hidden_nodes = ui::use_signal(Hidden{});
    auto filter_open = ui::use_signal(false);
    auto node_search = ui::use_signal(std::string{});
    auto draw_state = ui::use_hook([] { return std::make_shared<DrawState>(); });

    // The model follows the chain list; only the drawing effect reads the signal, and a rebuilt
    // model equal to the last one does not wake it.
    auto& drawn_from = ui::use_hook([&] { return props.chains; });
    auto model = ui::use_signal_with<ModelRef>([&] { return make_model(props.chains); });
    if (drawn_from != props.chains) {
        drawn_from = props.chains;
        auto next = make_model(props.chains);
        // Setting an equal model would wake the effect and restart the graph's layout for nothing.
        if (!(next == model.peek())) model.set(std::move(next));
    }

    ui::use_effect([model, selected_group, hidden_nodes, tab = props.graph_tab_active, draw_state] {
        // All four signals are read before the return below. An effect depends on what it reads,
        // so returning earlier on a closed tab would leave it deaf to later changes of the model,
        // group or hidden nodes.
        const bool active = tab.get();
        auto ref = model.get();
        auto group = selected_group.get();
        auto hidden = hidden_nodes.get();
        if (!active || !ref.model) return;
        // Taken here, before the task is spawned, so the numbers follow the order of the changes
        // and not the order in which the tasks get to run.
        const auto run = ++draw_state->latest;
        ui::spawn([draw_state, run, ref = std::move(ref), group = std::move(group),
                   hidden = std::move(hidden)]() mutable {
            return draw_graph(draw_state, run, std::move(ref), std::move(group), std::move(hidden));
        });
    });

    // Peeked so that the render does not subscribe to a signal it may itself have set a few lines
    // above.
    const auto ref = model.peek();
    if (!ref.model) return el("div").cls("graph-empty")(text("No chain data available"));
    const GraphModel& m = *ref.model;

    const auto selected = selected_group.get();
    const auto hidden = hidden_nodes.get();
    const bool open = filter_open.get();

    std::string filter_label = "\u229e Filter";
    if (!hidden.empty()) filter_label += " (" + std::to_string(hidden.size()) + " hidden)";
    // Hidden nodes keep the button highlighted after the popover is closed, so a thinned-out graph
    // is not mistaken for the whole one.
    const bool filter_active = open || !hidden.empty();

    // The search text is read just while the popover is open. The svg and the tooltip are marked
    // unmanaged because their content comes from the page's graph script; a render must not
    // overwrite it.
    return el("div").cls("graph-panel")(
        el("div").cls("graph-toolbar")(
            el("button")
                .cls(filter_active ? "graph-filter-btn active" : "graph-filter-btn")
                .attr("title", "Show / hide nodes")
                .on_click([filter_open](const Event&) { filter_open.set(!filter_open.peek()); })(
                    text(filter_label)),
            chip_row(
                ChipsView{m, selected, groups_expanded.get(), selected_group, groups_expanded})),
        legend(),
        open ? filter_popover(ref, hidden, node_search.get(), hidden_nodes, node_search)
             : ui::placeholder(),
        ui::svg_el("svg").id("graph-svg").cls("graph-svg").unmanaged()(),
        el("div").id("graph-tooltip").cls("graph-tooltip").unmanaged()());
}

}  // namespace zolm::features
