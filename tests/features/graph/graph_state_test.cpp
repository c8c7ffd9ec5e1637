// What a drawing shows (groups, hidden nodes, links between shown ends), the script that hands it
// to the page, the chip cut and the node search.

#include "features/graph/graph_state.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zolm::features {
namespace {

using records::ChainDetail;
using records::StepDetail;

// Chains "orders": orders, bill, ship; "audit": audit, ship; "solo" alone.
GraphModel site() {
    // "ship" ends two chains, so the model has to merge it into one node: the three chains hold
    // six steps but draw five nodes, and both "bill>ship" and "audit>ship" end at the same one.
    // "solo" has a single step and so gives a node without a link.
    session::ChainList chains{
        {"orders",
         {{"orders", "", "http"}, {"bill", "queue:bill-in", "queue"}, {"ship", "invoke", ""}},
         {},
         {}},
        {"audit", {{"audit", "", "recurrence"}, {"ship", "EventGrid", ""}}, {}, {}},
        {"solo", {{"solo", "", ""}}, {}, {}},
    };
    return *build_graph_model(chains);
}

// Keeps the order of the drawing, so comparing the result pins the order as well as the set: the
// expected lists have the nodes sorted by id.
std::vector<std::string> node_ids(const GraphDrawing& d) {
    std::vector<std::string> out;
    for (const auto& n : d.nodes)
        out.push_back(n.id);
    return out;
}

// Links also stay in drawn order, which is not alphabetical: those of "orders" come first, step by
// step, then those of "audit". Each reads "source>target", so a link turned round would fail too.
std::vector<std::string> link_pairs(const GraphDrawing& d) {
    std::vector<std::string> out;
    for (const auto& l : d.links)
        out.push_back(l.source + ">" + l.target);
    return out;
}

TEST(GraphDrawing, GroupAndHiddenNodesSelectWhatIsDrawn) {
    struct Case {
        const char* what;
        std::string group;
        std::set<std::string> hidden;
        std::vector<std::string> nodes;
        std::vector<std::string> links;
    };
    // "All" and "all" give the same drawing by different routes: the second is no group's label,
    // and an unknown label falls back to everything instead of an empty page. Hiding "bill"
    // removes both of its links and puts no "orders>ship" in their place. The unknown name
    // "nobody" among the hidden ones changes nothing.
    const std::vector<Case> cases = {
        {"All draws everything",
         "All",
         {},
         {"audit", "bill", "orders", "ship", "solo"},
         {"orders>bill", "bill>ship", "audit>ship"}},
        {"a label no group has draws everything",
         "all",
         {},
         {"audit", "bill", "orders", "ship", "solo"},
         {"orders>bill", "bill>ship", "audit>ship"}},
        {"a group draws its members and the links between two of them",
         "audit",
         {},
         {"audit", "ship"},
         {"audit>ship"}},
        {"a hidden node takes its links along",
         "All",
         {"bill"},
         {"audit", "orders", "ship", "solo"},
         {"audit>ship"}},
        {"hidden inside a group",
         "orders",
         {"ship", "nobody"},
         {"bill", "orders"},
         {"orders>bill"}},
        {"everything hidden", "All", {"audit", "bill", "orders", "ship", "solo"}, {}, {}},
    };
    // One const model serves every case, so nothing hidden in one case can carry over to the next.
    const auto model = site();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto drawing = graph_drawing(model, c.group, c.hidden);
        EXPECT_EQ(node_ids(drawing), c.nodes);
        EXPECT_EQ(link_pairs(drawing), c.links);
    }
}

// The script is one call with one string literal; the literal holds the JSON of the drawing,
// so a name full of quotes, backslashes, line breaks and a closing script tag is data.
TEST(GraphDrawing, ScriptCarriesDataOnlyAsOneJsonText) {
    // The last three bytes are U+2028, the line separator. JSON allows it raw inside a string, but
    // older JavaScript engines take it as a line end there, so it has to be escaped like "\n".
    const std::string hostile = "a\"b\\c\nd</script><b>x</b>\xE2\x80\xA8";
    // The drawing is filled in by hand, without the model builder, so exactly these texts reach
    // the script.
    GraphDrawing drawing{
        {{hostile, "trigger \"quoted\"\n", NodeGroup::Blob}, {"z", "", NodeGroup::Generic}},
        {{hostile, "z", "label ');alert(1);//", LinkKind::Other}}};
    const auto script = graph_draw_script(drawing);
    // The guard before "&&" makes the script do nothing on a page where the graph object does not
    // exist yet.
    const std::string head = "window.__zolm_graph && window.__zolm_graph.draw(";
    const std::string tail = ");";
    // These have to be ASSERTs: the lengths are subtracted unsigned below, and a script shorter
    // than its head and tail would wrap round.
    ASSERT_TRUE(script.starts_with(head)) << script;
    ASSERT_TRUE(script.ends_with(tail)) << script;
    const auto literal = script.substr(head.size(), script.size() - head.size() - tail.size());
    // A raw line break would end a JavaScript string literal early and turn the whole call into a
    // syntax error.
    EXPECT_EQ(literal.find('\n'), std::string::npos);
    EXPECT_EQ(literal.find("\xE2\x80\xA8"), std::string::npos);

    // Two parses undo two layers: the first turns the string literal into text, the second reads
    // that text as the drawing. The first also proves there is just one literal, because the
    // parser throws when anything follows it, as it would if a quote in a name closed the string
    // early.
    const auto text = nlohmann::json::parse(literal).get<std::string>();
    const auto data = nlohmann::json::parse(text);
    // Equality after both parses shows that escaping loses nothing: quotes, backslash, line break
    // and the closing tag all come back.
    EXPECT_EQ(data["nodes"][0]["id"], hostile);
    EXPECT_EQ(data["nodes"][0]["trigger"], "trigger \"quoted\"\n");
    // Node groups and link kinds travel as lower-case words, not as enum numbers.
    EXPECT_EQ(data["nodes"][0]["group"], "blob");
    EXPECT_EQ(data["nodes"][1]["group"], "generic");
    EXPECT_EQ(data["links"][0]["source"], hostile);
    EXPECT_EQ(data["links"][0]["label"], "label ');alert(1);//");
    EXPECT_EQ(data["links"][0]["kind"], "other");
}

// Names and labels reach the page with their direction controls as marks, the same in a node's
// id and in the ends of its links, so a reversed-looking name reads as stored and still links.
TEST(GraphDrawing, ScriptShowsDirectionControlsAsMarks) {
    const std::string name = "\u202Egnp.exe-process";
    const std::string shown = "⟨U+202E⟩gnp.exe-process";
    GraphDrawing drawing{
        {{name, "Queue \u2067in\u2069", NodeGroup::Queue}, {"archive", "", NodeGroup::Generic}},
        {{name, "archive", "queue:\u202Bout", LinkKind::Queue}}};
    const auto script = graph_draw_script(drawing);
    const std::string head = "window.__zolm_graph && window.__zolm_graph.draw(";
    // The 2 is the length of the closing ");".
    const auto literal = script.substr(head.size(), script.size() - head.size() - 2);
    const auto data = nlohmann::json::parse(nlohmann::json::parse(literal).get<std::string>());
    EXPECT_EQ(data["nodes"][0]["id"], shown);
    EXPECT_EQ(data["nodes"][0]["trigger"], "Queue ⟨U+2067⟩in⟨U+2069⟩");
    EXPECT_EQ(data["links"][0]["source"], shown);
    EXPECT_EQ(data["links"][0]["target"], "archive");
    EXPECT_EQ(data["links"][0]["label"], "queue:⟨U+202B⟩out");
    EXPECT_EQ(drawing.nodes[0].id, name) << "the model keeps the stored name";
}

TEST(GraphDrawing, EmptyDrawingIsTwoEmptyLists) {
    const auto script = graph_draw_script({});
    // The backslashes are part of the searched text, since the JSON sits inside a string literal.
    // An empty list has to be written as [], not as null or left out, and nodes come before links.
    EXPECT_NE(script.find(R"({\"nodes\":[],\"links\":[]})"), std::string::npos) << script;
}

TEST(GraphChips, TenShowThenMoreOrLess) {
    struct Case {
        std::size_t groups;
        bool expanded;
        ChipCut cut;
    };
    // The limit is ten. Up to there the expanded flag changes nothing and neither button shows.
    // With 11 groups, the closed list shows 10 and offers 1 more, while the open one shows all 11
    // and offers less. In each row shown plus more gives the number of groups.
    const std::vector<Case> cases = {
        {0, false, {0, 0, false}},    {3, true, {3, 0, false}},    {10, false, {10, 0, false}},
        {10, true, {10, 0, false}},   {11, false, {10, 1, false}}, {11, true, {11, 0, true}},
        {40, false, {10, 30, false}},
    };
    for (const auto& c : cases) {
        const auto cut = cut_chips(c.groups, c.expanded);
        EXPECT_EQ(cut.shown, c.cut.shown) << c.groups << " expanded " << c.expanded;
        EXPECT_EQ(cut.more, c.cut.more) << c.groups << " expanded " << c.expanded;
        EXPECT_EQ(cut.less, c.cut.less) << c.groups << " expanded " << c.expanded;
    }
}

TEST(GraphSearch, TermsMatchAnyLowerCasedSubstring) {
    struct Case {
        std::string search;
        std::string id;
        bool listed;
    };
    // One matching term is enough: "Foo \t  BAR" becomes "foo" and "bar", so "my-foo-flow" is
    // listed for the first and "BARGAIN" for the second, while "baz" holds neither. A blank search
    // has no terms and lists everything. The em space literal is cut in two because a hex escape
    // runs on over hex digits and would swallow the "b" of "bill".
    const std::vector<Case> cases = {
        {"", "anything", true},
        {"   \t ", "anything", true},
        {"Foo \t  BAR", "my-foo-flow", true},
        {"Foo \t  BAR", "BARGAIN", true},
        {"Foo \t  BAR", "baz", false},
        {"\xC3\x84RGER", "\xC3\xA4rger-wf", true},  // non-ASCII letters are lowered too
        {"orders\xE2\x80\x83"
         "bill",
         "billing", true},  // an em space separates terms
        {"zzz", "orders", false},
    };
    for (const auto& c : cases) {
        // The id is passed as stored, so the match has to lower it itself; "BARGAIN" would fail
        // otherwise.
        EXPECT_EQ(node_matches_search(c.id, search_terms(c.search)), c.listed)
            << "'" << c.search << "' on " << c.id;
    }
}

}  // namespace
}  // namespace zolm::features
