#pragma once
// The graph panel's view of the model as plain values: what a drawing shows, the data handed to
// the page, the chips and the node filter's list.

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "features/graph/graph_model.hpp"

namespace zolm::features {

// The group choice that shows every node.
inline constexpr std::string_view kAllGroups = "All";

// The nodes and links one drawing shows.
struct GraphDrawing {
    std::vector<GraphNode> nodes;
    std::vector<GraphLink> links;

    bool operator==(const GraphDrawing&) const = default;
};

// The members of the chosen group (every node for "All" or a label no group has) less the hidden
// ones, and the links whose two ends are both shown; model order kept.
GraphDrawing graph_drawing(const GraphModel& model, std::string_view selected_group,
                           const std::set<std::string>& hidden);

// The script that hands the drawing to the page's graph script: the data goes in as one JSON
// text inside a string literal, never as script, its names and labels as the page shows them
// (direction controls as marks).
std::string graph_draw_script(const GraphDrawing& drawing);

// The script that installs D3 in the page through the graph script, which keeps the bundle's text
// to start its layout worker from.
std::string graph_d3_script();

// How many group chips show: the first ten unless expanded, then "+n more" or "less".
struct ChipCut {
    std::size_t shown = 0;
    std::size_t more = 0;  // groups behind "+n more"; 0 shows no such button
    bool less = false;
};
ChipCut cut_chips(std::size_t groups, bool expanded);

// The search box's lower-cased words.
std::vector<std::string> search_terms(std::string_view search);
// No terms match every id; otherwise the lower-cased id must hold one of them.
bool node_matches_search(std::string_view id, const std::vector<std::string>& terms);

}  // namespace zolm::features

namespace zolm::records {

template <>
struct RecordSchema<features::GraphDrawing> {
    static constexpr std::string_view name = "GraphDrawing";
    static constexpr auto fields = std::tuple{
        required("nodes", &features::GraphDrawing::nodes),
        required("links", &features::GraphDrawing::links),
    };
};

}  // namespace zolm::records
