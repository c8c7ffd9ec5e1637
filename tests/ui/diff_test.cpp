// The diff: whatever the old and the new tree, applying the edits to the old page gives the page
// a fresh render of the new tree would give.

#include <gtest/gtest.h>

#include <memory>

#include "../support/render_fault_capture.hpp"
#include "random_tree.hpp"
#include "ui/hooks.hpp"
#include "ui/node.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::ui {
namespace {

using testing::TestHost;

using testing::build;
using testing::Generator;
using testing::Shape;

Signal<Shape> g_shape;

Node Root(const std::monostate&) {
    auto shape = use_signal(Shape{});
    g_shape = shape;
    return build(shape.get());
}

std::string fresh_render(const Shape& shape) {
    TestHost host([&] { return build(shape); });
    return host.dom().serialize();
}

TEST(Diff, RandomTreePairsEndWhereAFreshRenderWould) {
    for (unsigned seed = 1; seed <= 400; ++seed) {
        Generator gen(seed);
        Shape a;
        a.kind = Shape::Kind::Element;
        a.tag = "main";
        a.children.push_back(gen.tree(3));
        a.children.push_back(gen.tree(3));
        Shape b = seed % 3 == 0 ? Shape{Shape::Kind::Element, "main", "", {}, "", {}, {gen.tree(3)}}
                                : gen.mutate(a, 3);
        b.kind = Shape::Kind::Element;
        b.tag = "main";
        b.key.reset();

        TestHost host([] { return component(Root, std::monostate{}); });
        g_shape.set(a);
        host.run_ready();
        ASSERT_EQ(host.dom().serialize(), fresh_render(a)) << "seed " << seed;
        g_shape.set(b);
        host.run_ready();
        ASSERT_EQ(host.dom().serialize(), fresh_render(b)) << "seed " << seed;
        g_shape.set(a);
        host.run_ready();
        ASSERT_EQ(host.dom().serialize(), fresh_render(a)) << "seed " << seed << " (back)";
    }
}

TEST(Diff, KeyedMovesKeepNodesAndEditsFollowTheChange) {
    auto list = [](std::vector<std::string> keys) {
        Shape ul{Shape::Kind::Element, "ul"};
        for (const auto& k : keys) {
            ul.children.push_back(Shape{Shape::Kind::Element,
                                        "li",
                                        "",
                                        {},
                                        "",
                                        k,
                                        {Shape{Shape::Kind::Text, "", "", {}, k}}});
        }
        return ul;
    };
    TestHost host([] { return component(Root, std::monostate{}); });
    g_shape.set(list({"a", "b", "c", "d", "e"}));
    host.run_ready();
    const auto li_ids = [&] {
        std::vector<NodeId> ids;
        for (auto* n : host.dom().find_all([](const auto& n) { return n.tag == "li"; }))
            ids.push_back(n->id);
        return ids;
    };
    const auto before = li_ids();
    const auto batches = host.batches();
    g_shape.set(list({"a", "c", "b", "d", "e"}));
    host.run_ready();
    ASSERT_EQ(host.batches(), batches + 1);
    // One move, no node made or removed.
    EXPECT_EQ(host.batch_log().back(),
              "[[\"in\"," + std::to_string(host.dom().root().children[0]->id) + "," +
                  std::to_string(before[2]) + "," + std::to_string(before[1]) + "]]");
    auto after = li_ids();
    EXPECT_EQ(after, (std::vector<NodeId>{before[0], before[2], before[1], before[3], before[4]}));
    // Nothing changed: no batch at all.
    g_shape.set(list({"a", "c", "b", "d", "e"}));
    host.run_ready();
    EXPECT_EQ(host.batches(), batches + 1);
}

// ---- duplicate keys: reported, and the list still renders as written ----

Signal<std::vector<std::string>> g_keys;

Node KeyedRows(const bool& as_fragment) {
    auto keys = use_signal(std::vector<std::string>{"x", "x"});
    g_keys = keys;
    std::vector<Node> rows;
    for (const auto& k : keys.get())
        rows.push_back(el("li").key(k)(text(k)));
    if (as_fragment) return fragment(std::move(rows));
    return el("ul")(std::move(rows));
}

TEST(Diff, DuplicateKeysAreReportedEachRenderAndTheListStillRenders) {
#ifdef NDEBUG
    GTEST_SKIP() << "only debug builds report duplicate keys";
#endif
    zolm::testing::RenderFaultCapture faults;
    auto& reports = faults.reports;
    struct Step {
        std::vector<std::string> keys;
        std::vector<std::string> reported;  // the repeated keys with their counts
    };
    const std::vector<Step> steps = {
        {{"a", "b", "a"}, {"\"a\" (2 times)"}},
        // Another shape: the keyed match (the first "a" keeps its node, the others are new).
        {{"a", "a", "b", "a", "b"}, {"\"a\" (3 times)", "\"b\" (2 times)"}},
        // The same shape again: patched in place, and reported again.
        {{"a", "a", "b", "a", "b"}, {"\"a\" (3 times)", "\"b\" (2 times)"}},
        {{"b", "a"}, {}},
        {{"c", "c"}, {"\"c\" (2 times)"}},
    };
    for (const bool as_fragment : {false, true}) {
        SCOPED_TRACE(as_fragment ? "returned as a fragment" : "in an element");
        // A list given to an element is a fragment among its children.
        const std::string parent =
            as_fragment ? "a fragment in component KeyedRows" : "a fragment in <ul>";
        reports.clear();
        TestHost host([as_fragment] { return component(KeyedRows, as_fragment, "KeyedRows"); });
        EXPECT_EQ(reports, std::vector<std::string>{"duplicate key \"x\" (2 times) among the "
                                                    "children of " +
                                                    parent});
        EXPECT_EQ(host.dom().root().text_content(), "xx");
        for (const auto& step : steps) {
            reports.clear();
            // update, not set: the same keys again still render again.
            g_keys.update([&](auto& keys) { keys = step.keys; });
            host.run_ready();
            std::vector<std::string> expected;
            for (const auto& key : step.reported)
                expected.push_back("duplicate key " + key + " among the children of " + parent);
            EXPECT_EQ(reports, expected) << step.keys.size() << " keys";
            std::string shown;
            for (const auto& k : step.keys)
                shown += k;
            EXPECT_EQ(host.dom().root().text_content(), shown);
        }
    }
}

}  // namespace
}  // namespace zolm::ui
