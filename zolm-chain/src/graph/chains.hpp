#pragma once
// Chains cut from the workflow graph: a workflow that nothing feeds (the root) with everything it
// feeds, directly or through others, in depth-first order. A shorter chain that only adds another
// entry point to the end of a longer one is folded into it as a feeder.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "graph/workflow_graph.hpp"

namespace zolm::chain {

struct ChainStep {
    std::string workflow;
    std::string via;  // label of the edge that first reached the step; empty for the root

    bool operator==(const ChainStep&) const = default;
};

struct DiscoveredChain {
    std::vector<ChainStep> steps;      // root first, then depth-first pre-order; never empty
    std::vector<std::string> feeders;  // roots of the shorter chains folded into this one

    bool operator==(const DiscoveredChain&) const = default;
};

// Where an edge stands in the walk: queue links 0, "EventGrid" 1, labels beginning with
// "function:" 2, everything else 3 (also a call edge's "function", which has no colon).
int edge_rank(std::string_view label);

// One chain per root (a node that no edge targets), each walked with a fresh visited set; longer
// chains first, equal lengths by root name; then the folds. Workflows on a cycle that no root
// reaches belong to no chain.
std::vector<DiscoveredChain> discover_chains(const WorkflowGraph& graph);

}  // namespace zolm::chain
