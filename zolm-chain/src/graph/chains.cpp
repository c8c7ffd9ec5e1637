#include "graph/chains.hpp"

#include <algorithm>
#include <cstdint>
#include <span>
#include <unordered_map>

#include "graph/link_kind.hpp"

namespace zolm::chain {

namespace {

// Depth-first pre-order from `root`, without recursion. `enter(node, via)` records a node and
// answers false when it was seen before; `ordered_edges(node)` gives its edges in walk order, each
// with `target` and `label`.
template <typename Node, typename Enter, typename OrderedEdges>
void walk_depth_first(Node root, std::string_view via, Enter enter, OrderedEdges ordered_edges) {
    using Edges = decltype(ordered_edges(root));
    struct Frame {
        Edges edges;
        std::size_t next;
    };
    if (!enter(root, via)) return;
    std::vector<Frame> stack;
    stack.push_back({ordered_edges(root), 0});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next == top.edges.size()) {
            stack.pop_back();
            continue;
        }
        const auto target = top.edges[top.next].target;
        const std::string_view label = top.edges[top.next].label;
        ++top.next;
        if (enter(target, label)) stack.push_back({ordered_edges(target), 0});
    }
}

template <typename Edge>
void order_for_walk(std::vector<Edge>& edges, auto target_name) {
    // Stable: among equal rank and target the graph's own order (by label) stays.
    std::stable_sort(edges.begin(), edges.end(), [&](const Edge& a, const Edge& b) {
        const int rank_a = edge_rank(a.label);
        const int rank_b = edge_rank(b.label);
        if (rank_a != rank_b) return rank_a < rank_b;
        return target_name(a) < target_name(b);
    });
}

// The graph with every name replaced by a number and every edge list in walk order, so that the
// walks from many roots neither compare names nor sort again.
struct IndexedGraph {
    struct Edge {
        std::uint32_t target;
        std::string_view label;
    };
    std::vector<std::string_view> names;
    std::vector<std::vector<Edge>> edges;
    std::unordered_map<std::string_view, std::uint32_t> ids;

    std::uint32_t id(std::string_view name) {
        const auto [it, added] = ids.try_emplace(name, static_cast<std::uint32_t>(names.size()));
        if (added) {
            names.push_back(name);
            edges.emplace_back();
        }
        return it->second;
    }

    explicit IndexedGraph(const WorkflowGraph& graph) {
        for (const auto& node : graph.nodes) {
            id(node);
        }
        for (const auto& [source, list] : graph.edges) {
            const std::uint32_t from = id(source);
            std::vector<Edge> out;
            out.reserve(list.size());
            for (const auto& edge : list) {
                out.push_back({id(edge.target), edge.label});
            }
            order_for_walk(out, [this](const Edge& e) { return names[e.target]; });
            edges[from] = std::move(out);
        }
    }
};

bool ends_with_tail(const DiscoveredChain& longer, const DiscoveredChain& shorter) {
    const std::size_t tail = shorter.steps.size() - 1;
    const std::size_t offset = longer.steps.size() - tail;
    for (std::size_t i = 0; i < tail; ++i) {
        if (longer.steps[offset + i].workflow != shorter.steps[1 + i].workflow) return false;
    }
    return true;
}

}  // namespace

int edge_rank(std::string_view label) {
    switch (link_kind(label)) {
        case LinkKind::Queue:
            return 0;
        case LinkKind::EventGrid:
            return 1;
        case LinkKind::Invoke:
        case LinkKind::Other:
            break;
    }
    return label.starts_with("function:") ? 2 : 3;
}

std::vector<DiscoveredChain> discover_chains(const WorkflowGraph& graph) {
    const IndexedGraph indexed(graph);
    const std::size_t count = indexed.names.size();

    std::vector<bool> targeted(count, false);
    for (const auto& list : indexed.edges) {
        for (const auto& edge : list) {
            targeted[edge.target] = true;
        }
    }

    // A visit stamp per node instead of a fresh set per root: clearing costs nothing.
    std::vector<std::uint32_t> stamp(count, 0);
    std::uint32_t walk = 0;
    std::vector<DiscoveredChain> chains;
    // graph.nodes is ordered, so the roots come in name order.
    for (const auto& node : graph.nodes) {
        const std::uint32_t root = indexed.ids.at(node);
        if (targeted[root]) continue;
        ++walk;
        DiscoveredChain chain;
        const auto enter = [&](std::uint32_t id, std::string_view via) {
            if (stamp[id] == walk) return false;
            stamp[id] = walk;
            chain.steps.push_back({std::string(indexed.names[id]), std::string(via)});
            return true;
        };
        const auto ordered_edges = [&](std::uint32_t id) {
            return std::span<const IndexedGraph::Edge>(indexed.edges[id]);
        };
        walk_depth_first(root, "", enter, ordered_edges);
        chains.push_back(std::move(chain));
    }

    std::sort(chains.begin(), chains.end(), [](const DiscoveredChain& a, const DiscoveredChain& b) {
        if (a.steps.size() != b.steps.size()) return a.steps.size() > b.steps.size();
        return a.steps.front().workflow < b.steps.front().workflow;
    });

    // Only a chain ending in the same workflow can carry the tail, so candidates are looked up by
    // their last step; each list is in sorted order.
    std::unordered_map<std::string_view, std::vector<std::size_t>> by_last_step;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        by_last_step[chains[i].steps.back().workflow].push_back(i);
    }
    std::vector<bool> folded(chains.size(), false);
    for (std::size_t p = 0; p < chains.size(); ++p) {
        const DiscoveredChain& shorter = chains[p];
        if (shorter.steps.size() < 2) continue;
        for (const std::size_t c : by_last_step[shorter.steps.back().workflow]) {
            // Chains from P on are no longer than P.
            if (c >= p) break;
            DiscoveredChain& longer = chains[c];
            if (folded[c] || longer.steps.size() <= shorter.steps.size()) continue;
            if (!ends_with_tail(longer, shorter)) continue;
            longer.feeders.push_back(shorter.steps.front().workflow);
            folded[p] = true;
            break;
        }
    }

    std::vector<DiscoveredChain> kept;
    kept.reserve(chains.size());
    for (std::size_t i = 0; i < chains.size(); ++i) {
        if (!folded[i]) kept.push_back(std::move(chains[i]));
    }
    return kept;
}

}  // namespace zolm::chain
