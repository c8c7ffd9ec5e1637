/*
 * Pins down how edges are ranked and how chains are discovered, walked, ordered and folded. Most
 * tests are tables: each case builds a small graph with `graph_of`, runs `discover_chains` on it
 * and compares the whole result, so the order of chains, steps and feeders matters as much as
 * their content. The last test swaps the tables for one generated graph that is far too deep for a
 * recursive walk.
 */
#include "graph/chains.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "printers.hpp"

namespace zolm::chain {
namespace {

// One edge as a flat triple, so that a case can list its edges in any order; `graph_of` groups
// them by source.
struct Edge {
    std::string source;
    std::string target;
    std::string label;
};

// A graph as the builder leaves it: edge lists sorted by target, then label.
WorkflowGraph graph_of(std::set<std::string, std::less<>> nodes, const std::vector<Edge>& edges) {
    // The nodes are taken as given and edge ends are not added to them, which lets a case name a
    // workflow such as "Ghost" that only a hand-written link mentions.
    WorkflowGraph graph{std::move(nodes), {}};
    for (const auto& e : edges) {
        graph.edges[e.source].push_back({e.target, e.label});
    }
    for (auto& [source, list] : graph.edges) {
        // Sorted but not deduplicated, so a case must not list the same edge twice if it is to
        // match what the builder produces.
        std::sort(list.begin(), list.end());
    }
    return graph;
}

// Expected value in short form. The first step carries an empty label because no edge leads to the
// root; every later step carries the label of the edge that reached it.
DiscoveredChain chain(std::vector<ChainStep> steps, std::vector<std::string> feeders = {}) {
    return {std::move(steps), std::move(feeders)};
}

// Ranks run from 0, followed first, to 3. "queue:" and "function:" are matched as prefixes
// including the colon, so "function:" gets 2 but "function" gets 3. "EventGrid" must match as a
// whole, which is why "EventGrid2" gets 3. Case and leading blanks count as well.
TEST(Chains, EdgeRank) {
    const std::pair<const char*, int> cases[] = {
        {"queue:orders", 0}, {"queue:", 0},    {"EventGrid", 1},
        {"function:fn", 2},  {"function:", 2}, {"function", 3},
        {"invoke", 3},       {"manual", 3},    {"", 3},
        {"eventgrid", 3},    {"Queue:x", 3},   {"EventGrid2", 3},
        {"handoff", 3},      {" queue:x", 3},
    };
    for (const auto& [label, rank] : cases) {
        EXPECT_EQ(edge_rank(label), rank) << label;
    }
}

// One table row. `what` is printed with a failure, since the loop's line number alone would not
// tell which row broke.
struct ChainCase {
    const char* what;
    WorkflowGraph graph;
    std::vector<DiscoveredChain> expected;
};

// Each workflow appears once per chain, under the edge that reached it first. In the first case
// A's edge to B has rank 0 and its "invoke" edge to C rank 3, so B is entered first and reaches C
// through "queue:q2"; by the time A's own edge to C comes up, C is already a step. In the second
// case the target breaks ties within a rank, so X comes before Y although "queue:z" sorts after
// "queue:y".
TEST(Chains, WalkOrder) {
    const ChainCase cases[] = {
        {"a later queue edge wins over an earlier call edge",
         graph_of({"A", "B", "C"},
                  {{"A", "B", "queue:q1"}, {"A", "C", "invoke"}, {"B", "C", "queue:q2"}}),
         {chain({{"A", ""}, {"B", "queue:q1"}, {"C", "queue:q2"}})}},
        {"edges by rank, then by target",
         graph_of({"A", "B", "C", "D", "E", "X", "Y"}, {{"A", "E", "invoke"},
                                                        {"A", "D", "manual"},
                                                        {"A", "C", "function:fn"},
                                                        {"A", "B", "EventGrid"},
                                                        {"A", "Y", "queue:y"},
                                                        {"A", "X", "queue:z"}}),
         {chain({{"A", ""},
                 {"X", "queue:z"},
                 {"Y", "queue:y"},
                 {"B", "EventGrid"},
                 {"C", "function:fn"},
                 {"D", "manual"},
                 {"E", "invoke"}})}},
        {"two edges to one target: the lower rank reaches it",
         graph_of({"A", "B"}, {{"A", "B", "invoke"}, {"A", "B", "queue:z"}}),
         {chain({{"A", ""}, {"B", "queue:z"}})}},
        {"two queue edges to one target: the first label reaches it",
         graph_of({"A", "B"}, {{"A", "B", "queue:b"}, {"A", "B", "queue:a"}}),
         {chain({{"A", ""}, {"B", "queue:a"}})}},
        {"depth first, not breadth first",
         graph_of({"A", "B", "C", "D"},
                  {{"A", "B", "queue:1"}, {"A", "D", "queue:2"}, {"B", "C", "queue:3"}}),
         {chain({{"A", ""}, {"B", "queue:1"}, {"C", "queue:3"}, {"D", "queue:2"}})}},
        {"a cycle reached from a root",
         graph_of({"A", "B", "C"},
                  {{"A", "B", "queue:1"}, {"B", "C", "queue:2"}, {"C", "B", "queue:3"}}),
         {chain({{"A", ""}, {"B", "queue:1"}, {"C", "queue:2"}})}},
        {"a hand-written target outside the nodes is still a step",
         graph_of({"A"}, {{"A", "Ghost", "manual"}, {"Ghost", "Phantom", "x"}}),
         {chain({{"A", ""}, {"Ghost", "manual"}, {"Phantom", "x"}})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(discover_chains(c.graph), c.expected);
    }
}

// A root is a node that no edge points to, and a self-edge or an edge from a source outside the
// nodes counts as pointing to it. That is why A is missing from the results of the "Ghost" case
// and of the self-call case. Chains come longest first, then by root name in byte order, which
// puts "Z" before "b".
TEST(Chains, RootsAndOrderOfChains) {
    const ChainCase cases[] = {
        {"workflows without edges come last, in name order",
         graph_of({"Z", "M", "A", "X", "Y", "b", "B"}, {{"X", "Y", "queue:q"}}),
         {chain({{"X", ""}, {"Y", "queue:q"}}), chain({{"A", ""}}), chain({{"B", ""}}),
          chain({{"M", ""}}), chain({{"Z", ""}}), chain({{"b", ""}})}},
        {"longer chains first, equal lengths by root",
         graph_of({"A", "B", "C", "D", "E", "F", "G"}, {{"D", "E", "queue:1"},
                                                        {"B", "C", "queue:2"},
                                                        {"F", "G", "queue:3"},
                                                        {"G", "A", "queue:4"}}),
         {chain({{"F", ""}, {"G", "queue:3"}, {"A", "queue:4"}}),
          chain({{"B", ""}, {"C", "queue:2"}}), chain({{"D", ""}, {"E", "queue:1"}})}},
        {"a workflow reached from two roots is a step of both",
         graph_of({"R1", "R2", "X"}, {{"R1", "X", "queue:a"}, {"R2", "X", "queue:b"}}),
         {chain({{"R1", ""}, {"X", "queue:a"}}), chain({{"R2", ""}, {"X", "queue:b"}})}},
        {"a closed cycle belongs to no chain",
         graph_of({"A", "B", "Solo"}, {{"A", "B", "queue:1"}, {"B", "A", "queue:2"}}),
         {chain({{"Solo", ""}})}},
        {"a workflow calling only itself is no root",
         graph_of({"A", "B"}, {{"A", "A", "invoke"}}),
         {chain({{"B", ""}})}},
        {"a hand-written source outside the nodes starts no chain",
         graph_of({"A", "B"}, {{"Ghost", "A", "manual"}}),
         {chain({{"B", ""}})}},
        {"empty graph", graph_of({}, {}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(discover_chains(c.graph), c.expected);
    }
}

// A chain without its root is compared with the end of each longer chain, and on a match only its
// root survives, as a feeder. In the first case R1, X, Y leaves X, Y, the last two steps of R2, A,
// X, Y, so R1 becomes a feeder. In the fourth case the longer chain ends in Y, Z, so X, Y does not
// match and both chains stay. A one-step chain has an empty tail that would match anything, hence
// its exemption.
TEST(Chains, Folding) {
    const ChainCase cases[] = {
        {"a shorter chain ending in the same steps becomes a feeder",
         graph_of({"R1", "R2", "A", "X", "Y"}, {{"R2", "A", "queue:1"},
                                                {"A", "X", "queue:2"},
                                                {"X", "Y", "queue:3"},
                                                {"R1", "X", "queue:4"}}),
         {chain({{"R2", ""}, {"A", "queue:1"}, {"X", "queue:2"}, {"Y", "queue:3"}}, {"R1"})}},
        {"tails are compared by name only, not by label",
         graph_of({"R1", "R2", "A", "X"},
                  {{"R2", "A", "queue:1"}, {"A", "X", "queue:2"}, {"R1", "X", "invoke"}}),
         {chain({{"R2", ""}, {"A", "queue:1"}, {"X", "queue:2"}}, {"R1"})}},
        {"equal lengths are never folded",
         graph_of({"R1", "R2", "X"}, {{"R1", "X", "queue:a"}, {"R2", "X", "queue:b"}}),
         {chain({{"R1", ""}, {"X", "queue:a"}}), chain({{"R2", ""}, {"X", "queue:b"}})}},
        {"the tail must be the very end of the longer chain",
         graph_of({"R1", "R2", "X", "Y", "Z"}, {{"R2", "X", "queue:1"},
                                                {"X", "Y", "queue:2"},
                                                {"R2", "Z", "queue:9"},
                                                {"R1", "X", "queue:3"}}),
         {chain({{"R2", ""}, {"X", "queue:1"}, {"Y", "queue:2"}, {"Z", "queue:9"}}),
          chain({{"R1", ""}, {"X", "queue:3"}, {"Y", "queue:2"}})}},
        {"several feeders in the order they were folded, none into a folded chain",
         graph_of({"R", "S", "Q", "X", "Y", "P", "U"}, {{"R", "S", "queue:1"},
                                                        {"S", "Q", "queue:2"},
                                                        {"Q", "X", "queue:3"},
                                                        {"X", "Y", "queue:4"},
                                                        {"P", "Q", "queue:5"},
                                                        {"U", "X", "queue:6"}}),
         {chain({{"R", ""}, {"S", "queue:1"}, {"Q", "queue:2"}, {"X", "queue:3"}, {"Y", "queue:4"}},
                {"P", "U"})}},
        {"the first longer chain in order takes the feeder",
         graph_of({"L1", "L2", "M", "N", "X", "Y", "F"}, {{"L1", "M", "queue:1"},
                                                          {"M", "X", "queue:2"},
                                                          {"X", "Y", "queue:3"},
                                                          {"L2", "N", "queue:4"},
                                                          {"N", "X", "queue:5"},
                                                          {"F", "X", "queue:6"}}),
         {chain({{"L1", ""}, {"M", "queue:1"}, {"X", "queue:2"}, {"Y", "queue:3"}}, {"F"}),
          chain({{"L2", ""}, {"N", "queue:4"}, {"X", "queue:5"}, {"Y", "queue:3"}})}},
        {"one-step chains are never folded",
         graph_of({"A", "B", "Solo"}, {{"A", "B", "queue:1"}}),
         {chain({{"A", ""}, {"B", "queue:1"}}), chain({{"Solo", ""}})}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(discover_chains(c.graph), c.expected);
    }
}

// A recursive walk would need a call nested 100000 deep here, one per step.
TEST(Chains, VeryLongChainsDoNotExhaustTheStack) {
    constexpr int kLength = 100000;
    std::set<std::string, std::less<>> nodes;
    std::vector<Edge> edges;
    for (int i = 0; i < kLength; ++i) {
        nodes.insert("w" + std::to_string(i));
        // Each workflow feeds the next. Only w0 has no incoming edge, so it is the single root and
        // exactly one chain must come out.
        if (i > 0)
            edges.push_back({"w" + std::to_string(i - 1), "w" + std::to_string(i), "queue:q"});
    }
    const auto graph = graph_of(std::move(nodes), edges);
    const auto chains = discover_chains(graph);
    // Fatal on failure, because the lines below index the first chain.
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_EQ(chains[0].steps.size(), static_cast<std::size_t>(kLength));
    // The last step is w99999; checking it along with the size shows that the walk got to the far
    // end.
    EXPECT_EQ(chains[0].steps.back().workflow, "w" + std::to_string(kLength - 1));
}

}  // namespace
}  // namespace zolm::chain
