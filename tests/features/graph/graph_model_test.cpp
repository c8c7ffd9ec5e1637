// The graph model from chain lists: nodes, links (first-seen pairs, kinds, labels), groups and the
// trigger groups, each as a table of chain lists and what they give.

#include "features/graph/graph_model.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolm::features {
namespace {

using records::ChainDetail;
using records::StepDetail;

// A chain from (workflow, link type, trigger) steps; its label is the first step's workflow.
ChainDetail chain(std::vector<StepDetail> steps) {
    ChainDetail c;
    // The label is copied before the steps are moved on the next line, since the moved-from vector
    // can't be relied on to hold them. The empty check keeps front() from being called on a chain
    // without steps.
    c.label = steps.empty() ? "empty" : steps.front().workflow;
    c.steps = std::move(steps);
    return c;
}

// Keeps the model's own order, so comparing the result also checks how nodes are sorted.
std::vector<std::string> ids(const GraphModel& m) {
    std::vector<std::string> out;
    for (const auto& n : m.nodes)
        out.push_back(n.id);
    return out;
}

// Reduces a link to "source>target" and drops its label and kind, which
// FirstAppearanceFixesTriggerAndLink checks instead.
std::vector<std::string> pairs(const GraphModel& m) {
    std::vector<std::string> out;
    for (const auto& l : m.links)
        out.push_back(l.source + ">" + l.target);
    return out;
}

// An empty list gives no value at all, rather than a model with no nodes.
TEST(GraphModel, EmptyChainListGivesNoModel) {
    EXPECT_FALSE(build_graph_model({}).has_value());
}

TEST(GraphModel, NodesLinksAndGroupsOfChainLists) {
    struct Case {
        const char* what;
        session::ChainList chains;
        std::vector<std::string> nodes;
        std::vector<std::string> links;
        // A group holds the chain's label, its distinct members in byte order and its step count
        // with repeats. A, B, A therefore gives members A and B but a count of 3.
        std::vector<GraphChainGroup> groups;
    };
    // Nodes and links are merged across chains, but groups are not: two chains labelled A give two
    // equal groups. A chain needs at least two steps to form a group, and those may be the same
    // workflow, as the self-link row shows.
    const std::vector<Case> cases = {
        {"one step: a node, nothing else", {chain({{"A", "", "http"}})}, {"A"}, {}, {}},
        {"a chain A, B, C",
         {chain({{"A", "", ""}, {"B", "queue:q1", ""}, {"C", "invoke", ""}})},
         {"A", "B", "C"},
         {"A>B", "B>C"},
         {{"A", {"A", "B", "C"}, 3}}},
        {"a pair in two chains is one link; its reverse is another",
         {chain({{"A", "", ""}, {"B", "queue:q", ""}}), chain({{"B", "", ""}, {"A", "x", ""}}),
          chain({{"A", "", ""}, {"B", "invoke", ""}})},
         {"A", "B"},
         {"A>B", "B>A"},
         {{"A", {"A", "B"}, 2}, {"B", {"A", "B"}, 2}, {"A", {"A", "B"}, 2}}},
        {"a branching chain joins each step to the one listed before it",
         {chain({{"A", "", ""}, {"B", "q", ""}, {"C", "q", ""}, {"D", "q", ""}})},
         {"A", "B", "C", "D"},
         {"A>B", "B>C", "C>D"},
         {{"A", {"A", "B", "C", "D"}, 4}}},
        {"a chain visiting A twice: two members, three steps",
         {chain({{"A", "", ""}, {"B", "invoke", ""}, {"A", "invoke", ""}})},
         {"A", "B"},
         {"A>B", "B>A"},
         {{"A", {"A", "B"}, 3}}},
        {"a self-link is a link",
         {chain({{"A", "", ""}, {"A", "invoke", ""}})},
         {"A"},
         {"A>A"},
         {{"A", {"A"}, 2}}},
        {"nodes in byte order; links in first-seen order",
         {chain({{"b", "", ""}, {"B", "x", ""}}), chain({{"a", "", ""}, {"ab", "x", ""}})},
         {"B", "a", "ab", "b"},
         {"b>B", "a>ab"},
         {{"b", {"B", "b"}, 2}, {"a", {"a", "ab"}, 2}}},
        {"names that run together stay two pairs",
         {chain({{"ab", "", ""}, {"c", "x", ""}}), chain({{"a", "", ""}, {"bc", "x", ""}})},
         {"a", "ab", "bc", "c"},
         {"ab>c", "a>bc"},
         {{"ab", {"ab", "c"}, 2}, {"a", {"a", "bc"}, 2}}},
        {"a chain of no steps adds nothing", {chain({}), chain({{"A", "", ""}})}, {"A"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto model = build_graph_model(c.chains);
        // An assert, because the lines below dereference the model and must not run without one.
        ASSERT_TRUE(model.has_value());
        EXPECT_EQ(ids(*model), c.nodes);
        EXPECT_EQ(pairs(*model), c.links);
        EXPECT_EQ(model->groups, c.groups);
    }
}

// A and B come back in later chains with other triggers, and the pair A to B returns as "invoke".
// The first values stay: A keeps "http request" and its Http group, and the link keeps
// "queue:orders" and its Queue kind. B to A is a new pair, so it gets its own link.
TEST(GraphModel, FirstAppearanceFixesTriggerAndLink) {
    const auto model = build_graph_model({
        chain({{"A", "", "http request"}, {"B", "queue:orders", "queue orders"}}),
        chain({{"B", "", "recurrence"}, {"A", "EventGrid", "blob"}}),
        chain({{"A", "", "blob"}, {"B", "invoke", "blob"}}),
    });
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(model->nodes, (std::vector<GraphNode>{{"A", "http request", NodeGroup::Http},
                                                    {"B", "queue orders", NodeGroup::Queue}}));
    EXPECT_EQ(model->links, (std::vector<GraphLink>{{"A", "B", "queue:orders", LinkKind::Queue},
                                                    {"B", "A", "EventGrid", LinkKind::EventGrid}}));
}

TEST(GraphModel, NodeGroups) {
    // The group comes from words found anywhere in the trigger, tested in a fixed order, so text
    // with two of them shows which wins: "queue on a blob" is Queue, not Blob. Text with no known
    // word, including empty text, falls back to Generic.
    const std::vector<std::pair<std::string, NodeGroup>> cases = {
        {"http", NodeGroup::Http},
        {"queue then http", NodeGroup::Http},  // http is tested first
        {"HTTP", NodeGroup::Generic},          // case-sensitive
        {"Request", NodeGroup::Generic},
        {"queue orders", NodeGroup::Queue},
        {"ServiceBus topic", NodeGroup::Queue},
        {"blob created", NodeGroup::Blob},
        {"queue on a blob", NodeGroup::Queue},
        {"recurrence 5m", NodeGroup::Recurrence},
        {"", NodeGroup::Generic},
    };
    for (const auto& [trigger, group] : cases)
        EXPECT_EQ(node_group(trigger), group) << trigger;
}

}  // namespace
}  // namespace zolm::features
