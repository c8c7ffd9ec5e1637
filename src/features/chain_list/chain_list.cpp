#include "features/chain_list/chain_list.hpp"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "features/chain_list/chain_list_state.hpp"
#include "features/chain_list/sparkline.hpp"

namespace zolm::features {

namespace {

using ui::el;
using ui::Event;
using ui::Node;
using ui::text;

using Points = std::vector<records::HealthPoint>;
using HealthSignals = ui::SignalMap<std::string, std::optional<records::ChainHealth>>;
// Null unless the chain has a sparkline's worth of points (two or more).
using HistorySignals = ui::SignalMap<std::string, std::shared_ptr<const Points>>;

// A long list mounts a screenful of rows first and the rest in parts, paced so that the page
// paints and scrolls in between: its top shows without waiting for the rows below it. Parts grow
// with the rows mounted (each lays the whole list out again in the page), up to a bound that
// keeps each short.
constexpr std::size_t kFirstRows = 40;
constexpr std::size_t kFewestPerPart = 100;
constexpr std::size_t kMostPerPart = 1000;
constexpr std::chrono::milliseconds kPartGap{50};

// One row: what it shows, copied out of the list's props so that a row whose chain did not
// change is not rendered again. Its health and history come through signals of its own, so that
// a check of one chain renders that chain's row and nothing else.
struct ChainRowProps {
    std::string label;
    std::optional<std::string> display_name;
    std::size_t steps = 0;
    std::size_t queues = 0;
    std::string root_trigger;
    ui::Signal<std::optional<records::ChainHealth>> health;
    ui::Signal<std::shared_ptr<const Points>> history;
    bool selected = false;
    // A row the filter hides stays in the page, hidden, so that clearing the filter shows it
    // again without building it anew.
    bool hidden = false;
    ui::Callback<std::string> on_select;

    bool operator==(const ChainRowProps&) const = default;
};

Node health_block(const records::ChainHealth& health,
                  const std::shared_ptr<const Points>& history) {
    std::vector<Node> badges;
    for (auto& badge : health_badges(health))
        badges.push_back(el("span").cls(std::move(badge.cls))(text(std::move(badge.text))));
    if (history) badges.push_back(ui::component(Sparkline, SparklineProps{*history}, "Sparkline"));
    return el("div").cls("chain-health-badges")(std::move(badges));
}

Node ChainRow(const ChainRowProps& row) {
    const auto& health = row.health.get();
    const auto& history = row.history.get();
    const std::string& shown_name = row.display_name ? *row.display_name : row.label;
    return el("div")
        .cls(row.selected ? "chain-item selected" : "chain-item")
        .attr_if(row.hidden, "hidden")
        .on_click(
            [on_select = row.on_select, label = row.label](const Event&) { on_select(label); })(
            el("div").cls("chain-header")(
                ui::when(health.has_value(),
                         el("span").cls(health ? health_dot_class(*health) : "")()),
                el("span").cls("chain-name").attr("title", shown_name)(text(shown_name)),
                el("span").cls("chain-badge")(text(count_of(row.steps, "step"))),
                ui::when(row.queues > 0, el("span").cls("chain-badge queue-badge")(
                                             text(count_of(row.queues, "queue"))))),
            ui::when(health.has_value(),
                     health ? health_block(*health, history) : ui::placeholder()),
            ui::when(row.display_name.has_value(), el("div")
                                                       .cls("chain-trigger chain-original")
                                                       .attr("title", row.label)(text(row.label))),
            el("div").cls("chain-trigger")(text(row.root_trigger)));
}

template <class Map>
const typename Map::mapped_type* entry(const Map& map, const std::string& label) {
    const auto found = map.find(label);
    return found == map.end() ? nullptr : &found->second;
}

std::optional<records::ChainHealth> health_of(const session::ChainHealthMap& map,
                                              const std::string& label) {
    const auto* health = entry(map, label);
    return health ? std::optional(*health) : std::nullopt;
}

// The points a row's sparkline draws: those held unless they changed, so that an unchanged
// history keeps its pointer and comparing a row's props never copies points.
std::shared_ptr<const Points> history_of(const Points* points,
                                         const std::shared_ptr<const Points>& held) {
    if (!points || points->size() < 2) return nullptr;
    if (held && *held == *points) return held;
    return std::make_shared<const Points>(*points);
}

// Hands the rows what `source` holds for them now: `write(value, entry or null)` gives a row's
// new value from the entry of its label. Only the labels written since `seen` are visited, unless
// the source cannot tell them (then every row is, paired with the map in one ordered walk); a
// value that `write` changed notifies its row.
template <class V, class W, class F>
void write_rows(ui::SignalMap<std::string, V>& rows, const ui::KeyedSignal<std::string, W>& source,
                ui::KeyedMark& seen, F write) {
    const auto& map = source.get();
    const auto changed = source.changes_since(seen);
    seen = source.mark();
    const auto store = [&](V& value, const W* entry) {
        V now = write(value, entry);
        if (now == value) return false;
        value = std::move(now);
        return true;
    };
    if (changed) {
        for (const auto& label : *changed) {
            const auto found = map.find(label);
            rows.update_key(label, [&](V& value) {
                return store(value, found == map.end() ? nullptr : &found->second);
            });
        }
        return;
    }
    auto next = map.begin();
    rows.update_each([&](const std::string& label, V& value) {
        while (next != map.end() && next->first < label)
            ++next;
        return store(value, next != map.end() && next->first == label ? &next->second : nullptr);
    });
}

}  // namespace

Node ChainList(const ChainListProps& props) {
    auto filter = ui::use_signal(std::string{});
    auto& healths = ui::use_signal_map<std::string, std::optional<records::ChainHealth>>();
    auto& histories = ui::use_signal_map<std::string, std::shared_ptr<const Points>>();

    auto& healths_seen = ui::use_hook([] { return ui::KeyedMark{0}; });
    auto& histories_seen = ui::use_hook([] { return ui::KeyedMark{0}; });

    const auto& session = props.session;
    auto mounted = ui::use_signal(kFirstRows);
    ui::use_effect([mounted, chains = session.chains] {
        if (mounted.get() >= chains.get().size()) return;
        ui::spawn([mounted]() -> ui::Task {
            co_await ui::sleep(kPartGap);
            mounted.set(mounted.peek() + std::clamp(mounted.peek(), kFewestPerPart, kMostPerPart));
        });
    });
    // The list itself never reads health or history: these effects hand each row its own.
    ui::use_effect([health = session.chain_health, rows = &healths, seen = &healths_seen] {
        write_rows(*rows, health, *seen, [](const auto&, const records::ChainHealth* h) {
            return h ? std::optional(*h) : std::nullopt;
        });
    });
    ui::use_effect([history = session.health_history, rows = &histories, seen = &histories_seen] {
        write_rows(*rows, history, *seen,
                   [](const auto& held, const Points* points) { return history_of(points, held); });
    });

    const auto& chains = session.chains.get();
    const auto& names = session.chain_names.get();
    const auto& last_checked = session.last_checked.get();
    const auto& selected = session.selected_chain.get();
    if (chains.empty()) {
        // Until discovery has answered, an empty list says nothing about the profile.
        return el("div").cls("chain-list empty")(el("p")(text(
            session.chains_loading.get() ? session::kFetchingChainsText : "No chains discovered")));
    }

    // Every chain has a row: the shown ones in their order, then the hidden ones in the order
    // they show without a filter, so that a filter change moves only the rows it shows. Order,
    // filter and selection are those of the whole list while the rows are still being mounted.
    const auto terms = filter_terms(filter.get());
    const auto every = shown_chains(chains, {}, names, last_checked);
    const auto shown = terms.empty() ? every : shown_chains(chains, terms, names, last_checked);
    std::vector<const records::ChainDetail*> hidden;
    if (shown.size() < every.size()) {
        const std::unordered_set<const records::ChainDetail*> passing(shown.begin(), shown.end());
        for (const auto* chain : every)
            if (!passing.contains(chain)) hidden.push_back(chain);
    }

    // The signals of chains gone go once they outnumber the chains.
    if (healths.size() > 2 * chains.size() + 16) {
        std::unordered_set<std::string_view> labels;
        for (const auto& chain : chains)
            labels.insert(chain.label);
        const auto gone = [&](const std::string& label) { return !labels.contains(label); };
        healths.drop_if(gone);
        histories.drop_if(gone);
    }
    const std::size_t limit = std::min(mounted.get(), chains.size());
    std::vector<Node> rows;
    rows.reserve(limit);
    const auto add_row = [&](const records::ChainDetail& chain, bool is_hidden) {
        if (rows.size() == limit) return;
        ChainRowProps row;
        row.label = chain.label;
        if (const auto* name = entry(names, chain.label)) row.display_name = *name;
        row.steps = chain.steps.size();
        row.queues = chain.queues.size();
        if (!chain.steps.empty()) row.root_trigger = chain.steps.front().trigger_info;
        row.health = healths.at(
            chain.label, [&] { return health_of(session.chain_health.peek(), chain.label); });
        row.history = histories.at(chain.label, [&] {
            return history_of(entry(session.health_history.peek(), chain.label), nullptr);
        });
        row.selected = !is_hidden && selected == chain.label;
        row.hidden = is_hidden;
        row.on_select = props.on_select;
        rows.push_back(ui::component(ChainRow, std::move(row), "ChainRow").key(chain.label));
    };
    for (const auto* chain : shown)
        add_row(*chain, false);
    for (const auto* chain : hidden)
        add_row(*chain, true);

    return el("div").cls("chain-list")(
        el("div").cls("chain-list-header")(
            el("h3")(text(chain_count_text(shown.size(), chains.size()))),
            el("input")
                .cls("chain-filter-input")
                .attr("type", "text")
                .attr("placeholder", "Filter… (space-separated terms)")
                .attr("autocomplete", "off")
                .attr("autocorrect", "off")
                .attr("autocapitalize", "off")
                .attr("spellcheck", "false")
                .value(filter.get())
                .on_input([filter](const std::string& v) { filter.set(v); })),
        std::move(rows));
}

}  // namespace zolm::features
