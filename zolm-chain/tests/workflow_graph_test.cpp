/*
 * Checks the graph that build_graph makes from workflow summaries and hand-written link lines.
 * Sends are matched with triggers, calls with workflow names, and link lines are added to the same
 * edge lists. Those lists are kept per source, sorted by target and then label, without
 * duplicates. Most tests walk a table of cases and compare the whole edge map; the last two look
 * at the nodes and at the order of the input.
 */
#include "graph/workflow_graph.hpp"

#include <gtest/gtest.h>

#include "printers.hpp"

namespace zolm::chain {
namespace {

using Edges = std::map<std::string, std::vector<GraphEdge>, std::less<>>;

// The lists come in the order triggers, sends, calls, so a pure sender is written with {} for its
// triggers.
WorkflowSummary workflow(std::string name, std::vector<EndpointRef> triggers = {},
                         std::vector<EndpointRef> sends = {}, std::vector<EndpointRef> calls = {}) {
    return {std::move(name), std::move(triggers), std::move(sends), std::move(calls)};
}

const EndpointRef kEventGridTrigger{"eventgrid", "subscription"};
// Its detail differs from the trigger's, yet the two are expected to meet: for Event Grid the kind
// alone makes the match, while a queue needs the same name as well.
const EndpointRef kEventGridPublish{"eventgrid", "EventGrid"};

EndpointRef queue(std::string name) {
    return {"queue", std::move(name)};
}

// The expected map is compared whole, so a workflow without outgoing edges must be absent from it,
// not present with an empty list.
struct GraphCase {
    const char* what;
    std::vector<WorkflowSummary> summaries;
    std::vector<std::string> links;
    Edges expected;
};

TEST(WorkflowGraph, QueueAndEventGridEdges) {
    // A queue joins each sender to each receiver except itself: when A sends to and reads from q
    // and B reads it too, A gets an edge to B and none to A. Names are compared as written, so
    // "Orders" and "orders" do not meet, nor do two spellings of one app setting. Targets sort by
    // byte, which puts "B" and "C" before "b".
    const GraphCase cases[] = {
        {"sender to receiver",
         {workflow("A", {}, {queue("q")}), workflow("B", {queue("q")})},
         {},
         {{"A", {{"B", "queue:q"}}}}},
        {"no edge to itself through its own queue",
         {workflow("A", {queue("q")}, {queue("q")}), workflow("B", {queue("q")})},
         {},
         {{"A", {{"B", "queue:q"}}}}},
        {"two senders and two receivers",
         {workflow("S1", {}, {queue("q")}), workflow("S2", {}, {queue("q")}),
          workflow("R1", {queue("q")}), workflow("R2", {queue("q")})},
         {},
         {{"S1", {{"R1", "queue:q"}, {"R2", "queue:q"}}},
          {"S2", {{"R1", "queue:q"}, {"R2", "queue:q"}}}}},
        {"a workflow on both sides of a shared queue",
         {workflow("A", {queue("q")}, {queue("q")}), workflow("B", {queue("q")}, {queue("q")})},
         {},
         {{"A", {{"B", "queue:q"}}}, {"B", {{"A", "queue:q"}}}}},
        {"queue only sent to, queue only read",
         {workflow("A", {queue("in")}, {queue("out")}), workflow("B", {queue("other")})},
         {},
         {}},
        {"queue names differing in letter case",
         {workflow("A", {}, {queue("Orders")}), workflow("B", {queue("orders")})},
         {},
         {}},
        {"app-setting expressions are matched as written",
         {workflow("A", {}, {queue("@appsetting('Q')")}),
          workflow("B", {queue("@{appsetting('Q')}")}), workflow("C", {queue("@appsetting('Q')")})},
         {},
         {{"A", {{"C", "queue:@appsetting('Q')"}}}}},
        {"two sends to one queue make one edge",
         {workflow("A", {}, {queue("q"), queue("q")}), workflow("B", {queue("q")})},
         {},
         {{"A", {{"B", "queue:q"}}}}},
        {"two queues between one pair, in label order",
         {workflow("A", {}, {queue("zeta"), queue("alpha")}),
          workflow("B", {queue("alpha"), queue("zeta")})},
         {},
         {{"A", {{"B", "queue:alpha"}, {"B", "queue:zeta"}}}}},
        {"targets in byte order",
         {workflow("A", {}, {queue("q")}), workflow("b", {queue("q")}), workflow("C", {queue("q")}),
          workflow("B", {queue("q")})},
         {},
         {{"A", {{"B", "queue:q"}, {"C", "queue:q"}, {"b", "queue:q"}}}}},
        {"every publisher feeds every other subscriber",
         {workflow("A", {kEventGridTrigger}, {kEventGridPublish}),
          workflow("B", {kEventGridTrigger}), workflow("C", {kEventGridTrigger}),
          workflow("D", {}, {kEventGridPublish})},
         {},
         {{"A", {{"B", "EventGrid"}, {"C", "EventGrid"}}},
          {"D", {{"A", "EventGrid"}, {"B", "EventGrid"}, {"C", "EventGrid"}}}}},
        {"kinds are compared exactly",
         {workflow("A", {}, {{"Queue", "q"}, {"EventGrid", "EventGrid"}}),
          workflow("B", {queue("q"), {"eventgrid", "other detail"}})},
         {},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(build_graph(c.summaries, c.links).edges, c.expected);
    }
}

TEST(WorkflowGraph, CallEdges) {
    // A call becomes an edge when its detail equals the name of a summary, whatever its kind, and
    // the label is the kind alone. "func:other" names no workflow here and is dropped. Unlike a
    // queue, a call may lead from a workflow to itself.
    const GraphCase cases[] = {
        {"child workflow",
         {workflow("A", {}, {}, {{"invoke", "B"}}), workflow("B")},
         {},
         {{"A", {{"B", "invoke"}}}}},
        {"call outside the site", {workflow("A", {}, {}, {{"invoke", "Elsewhere"}})}, {}, {}},
        {"call to itself",
         {workflow("A", {}, {}, {{"invoke", "A"}})},
         {},
         {{"A", {{"A", "invoke"}}}}},
        {"function call whose detail happens to be a workflow name",
         {workflow("A", {}, {}, {{"function", "func:fn"}, {"function", "func:other"}}),
          workflow("func:fn")},
         {},
         {{"A", {{"func:fn", "function"}}}}},
        {"a queue and a call to the same workflow",
         {workflow("A", {}, {queue("q")}, {{"invoke", "B"}}), workflow("B", {queue("q")})},
         {},
         {{"A", {{"B", "invoke"}, {"B", "queue:q"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(build_graph(c.summaries, c.links).edges, c.expected);
    }
}

TEST(WorkflowGraph, HandWrittenLinks) {
    // A already feeds B through q, so that scanned edge shows up in each expected map beside the
    // hand-written ones.
    const std::vector<WorkflowSummary> site = {workflow("A", {}, {queue("q")}),
                                               workflow("B", {queue("q")}), workflow("C")};
    // "B->C->A:x:y" is cut at its first arrow into "B" and "C->A:x:y", and the rest at its first
    // colon into target "C->A" and label "x:y". "A->B:queue:q" therefore has the label "queue:q",
    // equals the scanned edge and adds nothing. Without a colon the label is "manual", but with a
    // colon and nothing after it the label is empty.
    const GraphCase cases[] = {
        {"no arrow", site, {"A B", "A-B:x", "A=>B"}, {{"A", {{"B", "queue:q"}}}}},
        {"no colon means manual",
         site,
         {"B->C"},
         {{"A", {{"B", "queue:q"}}}, {"B", {{"C", "manual"}}}}},
        {"colon at the end means an empty label",
         site,
         {"B->C:"},
         {{"A", {{"B", "queue:q"}}}, {"B", {{"C", ""}}}}},
        {"white space around every part is dropped",
         site,
         {" \tB  ->  C\xC2\xA0:  handoff \xE3\x80\x80"},
         {{"A", {{"B", "queue:q"}}}, {"B", {{"C", "handoff"}}}}},
        {"split at the first arrow and the first colon after it",
         site,
         {"B->C->A:x:y"},
         {{"A", {{"B", "queue:q"}}}, {"B", {{"C->A", "x:y"}}}}},
        {"colon before the arrow stays in the source",
         site,
         {"ns:B->C"},
         {{"A", {{"B", "queue:q"}}}, {"ns:B", {{"C", "manual"}}}}},
        {"same link twice, and a link repeating a scanned edge",
         site,
         {"B->C", "B->C", "A->B:queue:q"},
         {{"A", {{"B", "queue:q"}}}, {"B", {{"C", "manual"}}}}},
        {"ends outside the site are not tested here",
         site,
         {"Ghost->Nowhere:x", "->:"},
         {{"", {{"", ""}}}, {"A", {{"B", "queue:q"}}}, {"Ghost", {{"Nowhere", "x"}}}}},
        {"hand-written labels sort with the scanned ones",
         site,
         {"A->B:manual", "A->B:a"},
         {{"A", {{"B", "a"}, {"B", "manual"}, {"B", "queue:q"}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(build_graph(c.summaries, c.links).edges, c.expected);
    }
}

TEST(WorkflowGraph, NodesAreTheSummaryNamesOnly) {
    // The two summaries named B make one node. Neither the call to "Missing" nor the link to
    // "Ghost" adds a node, so the target of a hand-written edge need not be among the nodes.
    const auto graph =
        build_graph({workflow("B"), workflow("A", {}, {}, {{"invoke", "Missing"}}), workflow("B")},
                    {"A->Ghost"});
    EXPECT_EQ(graph.nodes, (std::set<std::string, std::less<>>{"A", "B"}));

    const auto empty = build_graph({}, {});
    EXPECT_TRUE(empty.nodes.empty());
    EXPECT_TRUE(empty.edges.empty());
}

TEST(WorkflowGraph, SameGraphWhateverTheOrderOfSummaries) {
    std::vector<WorkflowSummary> site = {
        workflow("A", {}, {queue("q2"), queue("q1"), kEventGridPublish}, {{"invoke", "C"}}),
        workflow("B", {queue("q1"), kEventGridTrigger}, {queue("q2")}),
        workflow("C", {queue("q2"), kEventGridTrigger}),
    };
    const auto forward = build_graph(site, {"C->A:back"});
    std::reverse(site.begin(), site.end());
    // Compares the whole graphs, so an edge list kept in the order of discovery would fail here.
    EXPECT_EQ(build_graph(site, {"C->A:back"}), forward);
    EXPECT_EQ(forward.edges.at("A"), (std::vector<GraphEdge>{{"B", "EventGrid"},
                                                             {"B", "queue:q1"},
                                                             {"C", "EventGrid"},
                                                             {"C", "invoke"},
                                                             {"C", "queue:q2"}}));
}

}  // namespace
}  // namespace zolm::chain
