#pragma once
// The workflows of one Logic App site as a directed graph: an edge from A to B says that A feeds
// B, through a queue, Event Grid, a call, or a hand-written link.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "graph/workflow_scan.hpp"

namespace zolm::chain {

struct GraphEdge {
    std::string target;
    // "queue:<name>", "EventGrid", "invoke", "function", or a hand-written label ("manual" when the
    // line gives none).
    std::string label;

    bool operator==(const GraphEdge&) const = default;
    auto operator<=>(const GraphEdge&) const = default;
};

struct WorkflowGraph {
    std::set<std::string, std::less<>> nodes;
    // Per source, its edges sorted by (target, label) byte by byte, without duplicates. A workflow
    // without outgoing edges has no entry.
    std::map<std::string, std::vector<GraphEdge>, std::less<>> edges;

    bool operator==(const WorkflowGraph&) const = default;
};

// Links the summaries of one site: queue senders to the queue's receivers, every Event Grid
// publisher to every Event Grid subscriber, callers to the workflows they call; no workflow feeds
// itself through a queue or Event Grid. Then one edge per link line "Source->Target[:label]"
// (lines without "->" are skipped; the ends are not checked here, see partition_link_lines).
WorkflowGraph build_graph(const std::vector<WorkflowSummary>& summaries,
                          const std::vector<std::string>& links);

}  // namespace zolm::chain
