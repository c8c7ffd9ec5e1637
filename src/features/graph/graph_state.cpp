/*
 * Turns a graph model and the user's choices into plain results: the nodes and links to draw, the
 * scripts that pass them to the page, the number of chips and the matches of a search. For a
 * drawing, graph_drawing filters the model and graph_draw_script turns the outcome into a call
 * with JSON text. The functions keep no state between calls, so a drawing can be built away from
 * the UI thread.
 */
#include "features/graph/graph_state.hpp"

#include <algorithm>
#include <unordered_set>

#include "base/direction_controls.hpp"
#include "base/text.hpp"
#include "services/unicode_case.hpp"
#include "ui/edit_batch.hpp"
#include "web_assets/web_assets.hpp"

namespace zolm::features {

namespace {

constexpr std::size_t kChipsShown = 10;

}  // namespace

GraphDrawing graph_drawing(const GraphModel& model, std::string_view selected_group,
                           const std::set<std::string>& hidden) {
    // Stays null when no group limits the drawing. It points into the model, which must outlive
    // the call.
    const GraphChainGroup* group = nullptr;
    if (selected_group != kAllGroups) {
        auto it = std::ranges::find(model.groups, selected_group, &GraphChainGroup::label);
        if (it != model.groups.end()) group = &*it;
    }
    GraphDrawing drawing;
    // The views refer to the ids in the model and not to the copies in the drawing, whose vector
    // moves its strings as it grows.
    std::unordered_set<std::string_view> visible;
    for (const auto& node : model.nodes) {
        if (group && !group->members.contains(node.id)) continue;
        if (hidden.contains(node.id)) continue;
        visible.insert(node.id);
        drawing.nodes.push_back(node);
    }
    // Runs after the nodes because it needs the full visible set. With links A to B and B to C and
    // C hidden, just A to B is kept.
    for (const auto& link : model.links) {
        if (visible.contains(link.source) && visible.contains(link.target))
            drawing.links.push_back(link);
    }
    return drawing;
}

std::string graph_draw_script(const GraphDrawing& drawing) {
    // The page shows the names as they are stored: their direction controls as marks, in the ids
    // too (the node names are the ids), so that every link still finds its ends.
    GraphDrawing shown = drawing;
    for (auto& node : shown.nodes) {
        node.id = show_direction_controls(std::move(node.id));
        node.trigger = show_direction_controls(std::move(node.trigger));
    }
    for (auto& link : shown.links) {
        link.source = show_direction_controls(std::move(link.source));
        link.target = show_direction_controls(std::move(link.target));
        link.label = show_direction_controls(std::move(link.label));
    }
    const auto data = records::write_json(shown, records::JsonStyle::Compact);
    // The JSON is quoted as a string literal, so draw receives one text argument. The test in
    // front makes the call do nothing when the page has no graph object.
    return "window.__zolm_graph && window.__zolm_graph.draw(" + ui::js_string(data) + ");";
}

std::string graph_d3_script() {
    // The bundle's own last line may be a comment: the closing brace goes on a line of its own.
    return "window.__zolm_graph && window.__zolm_graph.useD3(function () {\n" +
           std::string(web::d3_js()) + "\n});";
}

// Ten groups give {10, 0, false}; 13 give {10, 3, false} when folded and {13, 0, true} when
// expanded. The first test also keeps the subtraction from wrapping below zero.
ChipCut cut_chips(std::size_t groups, bool expanded) {
    if (groups <= kChipsShown) return {groups, 0, false};
    if (expanded) return {groups, 0, true};
    return {kChipsShown, groups - kChipsShown, false};
}

std::vector<std::string> search_terms(std::string_view search) {
    std::vector<std::string> terms;
    const auto lowered = services::unicode_lower(search);
    for (auto word : split_whitespace(lowered))
        terms.emplace_back(word);
    return terms;
}

// The terms must already be lower-cased, as search_terms returns them, since just the id is
// lowered here. One hit is enough: "http blob" lists ids holding either word.
bool node_matches_search(std::string_view id, const std::vector<std::string>& terms) {
    if (terms.empty()) return true;
    const auto lowered = services::unicode_lower(id);
    return std::ranges::any_of(
        terms, [&](const std::string& term) { return lowered.find(term) != std::string::npos; });
}

}  // namespace zolm::features
