/*
 * Checks that a label alone tells what kind of link it stands for, and which queue. The first test
 * feeds in labels by hand; the second takes them from a graph made by `build_graph`, so writer and
 * reader of the labels cannot drift apart unnoticed.
 */
#include "graph/link_kind.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "graph/workflow_graph.hpp"

namespace zolm::chain {
namespace {

// Matching is exact and case-sensitive. "queue:" is still a queue link with an empty name, which
// must stay distinct from the nullopt given for labels of other kinds.
TEST(LinkKinds, ReadExactlyFromTheLabel) {
    const struct {
        std::string_view label;
        LinkKind kind;
        std::optional<std::string_view> queue;
    } cases[] = {
        {"queue:orders", LinkKind::Queue, "orders"},
        {"queue:", LinkKind::Queue, ""},
        {"queue", LinkKind::Other, std::nullopt},
        {"Queue:orders", LinkKind::Other, std::nullopt},
        {"invoke", LinkKind::Invoke, std::nullopt},
        {"Invoke", LinkKind::Other, std::nullopt},
        {"EventGrid", LinkKind::EventGrid, std::nullopt},
        {"eventgrid", LinkKind::Other, std::nullopt},
        {"function:orders-fn", LinkKind::Other, std::nullopt},
        {"function", LinkKind::Other, std::nullopt},
        {"", LinkKind::Other, std::nullopt},
        {"hand \"written\"\nlink", LinkKind::Other, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(link_kind(c.label), c.kind) << c.label;
        EXPECT_EQ(link_queue(c.label), c.queue) << c.label;
    }
}

// What the graph writes reads back as the kind it found.
TEST(LinkKinds, TheGraphsOwnLabelsReadBack) {
    // The Event Grid details differ on purpose or not, "EventGrid" against "topic": the builder
    // pairs those ends by kind alone, whereas queue ends need equal names.
    const std::vector<WorkflowSummary> summaries = {
        {"a", {}, {{"queue", "orders"}, {"eventgrid", "EventGrid"}}, {{"invoke", "c"}}},
        {"b", {{"queue", "orders"}, {"eventgrid", "topic"}}, {}, {}},
        {"c", {}, {}, {}},
    };
    const WorkflowGraph graph = build_graph(summaries, {});
    const auto& edges = graph.edges.at("a");
    // Both edges to b sort by label, and "E" comes before "q" in byte order. Fatal on failure,
    // since the checks below rely on these positions.
    ASSERT_EQ(edges,
              (std::vector<GraphEdge>{{"b", "EventGrid"}, {"b", "queue:orders"}, {"c", "invoke"}}));
    EXPECT_EQ(link_kind(edges[0].label), LinkKind::EventGrid);
    EXPECT_EQ(link_queue(edges[1].label), "orders");
    EXPECT_EQ(link_kind(edges[2].label), LinkKind::Invoke);
}

}  // namespace
}  // namespace zolm::chain
