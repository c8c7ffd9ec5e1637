#include "features/chain_list/chain_list.hpp"

#include <cstddef>
#include <memory>
#include <unordered_map>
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
    bool renaming = false;
    std::string draft;  // the rename box's text while it is open
    ui::Callback<std::string> on_select;
    ui::Callback<std::string> on_rename;
    ui::Callback<std::string> on_draft;
    ui::Callback<> on_commit;
    ui::Callback<> on_cancel;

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

Node rename_box(const ChainRowProps& row) {
    return el("div")
        .cls("chain-rename")
        .on_click([](const Event& e) { e.stop_propagation(); })(
            el("input")
                .cls("chain-rename-input")
                .attr("type", "text")
                .attr("placeholder", row.label)
                .attr("spellcheck", "false")
                .value(row.draft)
                .on_input([on_draft = row.on_draft](const std::string& v) { on_draft(v); })
                .on("keydown",
                    [on_commit = row.on_commit, on_cancel = row.on_cancel](const Event& e) {
                        if (e.key == "Enter") on_commit();
                        if (e.key == "Escape") on_cancel();
                    }),
            el("button").cls("btn-small").on_click([on_commit = row.on_commit](const Event&) {
                on_commit();
            })(text("Save")),
            el("button").cls("btn-small").on_click([on_cancel = row.on_cancel](const Event&) {
                on_cancel();
            })(text("Cancel")));
}

Node ChainRow(const ChainRowProps& row) {
    const std::string& shown_name = row.display_name ? *row.display_name : row.label;
    return el("div")
        .cls(row.selected ? "chain-item selected" : "chain-item")
        .on_click([on_select = row.on_select, label = row.label](const Event&) {
            on_select(label);
        })(el("div").cls("chain-header")(
               ui::when(row.health.has_value(),
                        el("span").cls(row.health ? health_dot_class(*row.health) : "")()),
               el("span").cls("chain-name")(text(shown_name)),
               el("span").cls("chain-badge")(text(count_of(row.steps, "step"))),
               ui::when(row.queues > 0, el("span").cls("chain-badge queue-badge")(
                                            text(count_of(row.queues, "queue")))),
               el("button")
                   .cls("chain-rename-btn")
                   .attr("title", "Rename")
                   .on_click([on_rename = row.on_rename, label = row.label](const Event& e) {
                       e.stop_propagation();
                       on_rename(label);
                   })(text("✎"))),
           ui::when(row.renaming, rename_box(row)),
           ui::when(row.health.has_value(), row.health ? health_block(row) : ui::placeholder()),
           ui::when(row.display_name.has_value(),
                    el("div").cls("chain-trigger chain-original")(text(row.label))),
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
    auto renaming = ui::use_signal(std::optional<std::string>{});
    auto draft = ui::use_signal(std::string{});
    auto& histories = ui::use_hook([] { return HistoryCache{}; });

    const auto& session = props.session;
    const auto names_store = session.chain_names;
    auto on_rename = ui::use_callback<std::string>([=](const std::string& label) {
        const auto* name = entry(names_store.peek(), label);
        draft.set(name ? *name : label);
        renaming.set(label);
    });
    auto on_draft = ui::use_callback<std::string>([=](const std::string& v) { draft.set(v); });
    auto on_commit = ui::use_callback<>([=, folder = session.profile_dir] {
        const auto label = renaming.peek();
        if (!label) return;
        names_store.set(commit_chain_rename(folder, names_store.peek(), *label, draft.peek()));
        renaming.set(std::nullopt);
    });
    auto on_cancel = ui::use_callback<>([=] { renaming.set(std::nullopt); });

    const auto& chains = session.chains.get();
    const auto& names = session.chain_names.get();
    const auto& health_map = session.chain_health.get();
    const auto& history_map = session.health_history.get();
    const auto& selected = session.selected_chain.get();
    if (chains.empty())
        return el("div").cls("chain-list empty")(el("p")(text("No chains discovered")));

    const auto terms = filter_terms(filter.get());
    const auto shown = shown_chains(chains, terms, names, session.last_checked.get());
    const auto& open_rename = renaming.get();

    histories.prune(history_map);
    std::vector<Node> rows;
    rows.reserve(shown.size());
    for (const auto* chain : shown) {
        ChainRowProps row;
        row.label = chain->label;
        if (const auto* name = entry(names, chain->label)) row.display_name = *name;
        row.steps = chain->steps.size();
        row.queues = chain->queues.size();
        if (!chain->steps.empty()) row.root_trigger = chain->steps.front().trigger_info;
        if (const auto* health = entry(health_map, chain->label)) {
            row.health = *health;
            const auto* history = entry(history_map, chain->label);
            if (history && history->size() >= 2)
                row.history = histories.share(chain->label, *history);
        }
        row.selected = selected == chain->label;
        row.renaming = open_rename == chain->label;
        if (row.renaming) row.draft = draft.get();
        row.on_select = props.on_select;
        row.on_rename = on_rename;
        row.on_draft = on_draft;
        row.on_commit = on_commit;
        row.on_cancel = on_cancel;
        rows.push_back(ui::component(ChainRow, std::move(row), "ChainRow").key(chain->label));
    }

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
