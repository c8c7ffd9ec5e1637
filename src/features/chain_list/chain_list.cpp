#include "features/chain_list/chain_list.hpp"

#include <cstddef>
#include <memory>
#include <unordered_map>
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

// One row: what it shows, copied out of the list's props so that a row whose chain did not
// change is not rendered again.
struct ChainRowProps {
    std::string label;
    std::optional<std::string> display_name;
    std::size_t steps = 0;
    std::size_t queues = 0;
    std::string root_trigger;
    std::optional<records::ChainHealth> health;
    // Null unless a sparkline is due. Shared from the list's cache: one history, one pointer.
    std::shared_ptr<const std::vector<records::HealthPoint>> history;
    bool selected = false;
    // A row the filter hides stays in the page, hidden, so that clearing the filter shows it
    // again without building it anew.
    bool hidden = false;
    ui::Callback<std::string> on_select;

    bool operator==(const ChainRowProps&) const = default;
};

Node health_block(const ChainRowProps& row) {
    std::vector<Node> badges;
    for (auto& badge : health_badges(*row.health))
        badges.push_back(el("span").cls(std::move(badge.cls))(text(std::move(badge.text))));
    if (row.history)
        badges.push_back(ui::component(Sparkline, SparklineProps{*row.history}, "Sparkline"));
    return el("div").cls("chain-health-badges")(std::move(badges));
}

Node ChainRow(const ChainRowProps& row) {
    const std::string& shown_name = row.display_name ? *row.display_name : row.label;
    return el("div")
        .cls(row.selected ? "chain-item selected" : "chain-item")
        .attr_if(row.hidden, "hidden")
        .on_click(
            [on_select = row.on_select, label = row.label](const Event&) { on_select(label); })(
            el("div").cls("chain-header")(
                ui::when(row.health.has_value(),
                         el("span").cls(row.health ? health_dot_class(*row.health) : "")()),
                el("span").cls("chain-name").attr("title", shown_name)(text(shown_name)),
                el("span").cls("chain-badge")(text(count_of(row.steps, "step"))),
                ui::when(row.queues > 0, el("span").cls("chain-badge queue-badge")(
                                             text(count_of(row.queues, "queue"))))),
            ui::when(row.health.has_value(), row.health ? health_block(row) : ui::placeholder()),
            ui::when(row.display_name.has_value(), el("div")
                                                       .cls("chain-trigger chain-original")
                                                       .attr("title", row.label)(text(row.label))),
            el("div").cls("chain-trigger")(text(row.root_trigger)));
}

// The histories handed to the rows, by label: a history that did not change keeps its pointer, so
// comparing a row's props costs no copy of its points. Entries of chains gone are dropped when
// they outnumber the chains.
class HistoryCache {
  public:
    using Points = std::vector<records::HealthPoint>;

    std::shared_ptr<const Points> share(const std::string& label, const Points& points) {
        auto& held = held_[label];
        if (!held || *held != points) held = std::make_shared<const Points>(points);
        return held;
    }
    void prune(const session::HealthHistoryMap& current) {
        if (held_.size() <= 2 * current.size() + 16) return;
        std::erase_if(held_, [&](const auto& entry) { return !current.contains(entry.first); });
    }

  private:
    std::unordered_map<std::string, std::shared_ptr<const Points>> held_;
};

template <class Map>
const typename Map::mapped_type* entry(const Map& map, const std::string& label) {
    const auto found = map.find(label);
    return found == map.end() ? nullptr : &found->second;
}

}  // namespace

Node ChainList(const ChainListProps& props) {
    auto filter = ui::use_signal(std::string{});
    auto& histories = ui::use_hook([] { return HistoryCache{}; });

    const auto& session = props.session;
    const auto& chains = session.chains.get();
    const auto& names = session.chain_names.get();
    const auto& health_map = session.chain_health.get();
    const auto& history_map = session.health_history.get();
    const auto& last_checked = session.last_checked.get();
    const auto& selected = session.selected_chain.get();
    if (chains.empty())
        return el("div").cls("chain-list empty")(el("p")(text("No chains discovered")));

    // Every chain has a row: the shown ones in their order, then the hidden ones in the order
    // they show without a filter, so that a filter change moves only the rows it shows.
    const auto terms = filter_terms(filter.get());
    const auto every = shown_chains(chains, {}, names, last_checked);
    const auto shown = terms.empty() ? every : shown_chains(chains, terms, names, last_checked);
    std::vector<const records::ChainDetail*> hidden;
    if (shown.size() < every.size()) {
        const std::unordered_set<const records::ChainDetail*> passing(shown.begin(), shown.end());
        for (const auto* chain : every)
            if (!passing.contains(chain)) hidden.push_back(chain);
    }

    histories.prune(history_map);
    std::vector<Node> rows;
    rows.reserve(chains.size());
    const auto add_row = [&](const records::ChainDetail& chain, bool is_hidden) {
        ChainRowProps row;
        row.label = chain.label;
        if (const auto* name = entry(names, chain.label)) row.display_name = *name;
        row.steps = chain.steps.size();
        row.queues = chain.queues.size();
        if (!chain.steps.empty()) row.root_trigger = chain.steps.front().trigger_info;
        if (const auto* health = entry(health_map, chain.label)) {
            row.health = *health;
            const auto* history = entry(history_map, chain.label);
            if (history && history->size() >= 2)
                row.history = histories.share(chain.label, *history);
        }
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
