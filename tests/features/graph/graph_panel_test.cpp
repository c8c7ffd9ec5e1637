// The graph panel on the test host: the empty state, the node filter (search, Show all, Hide
// all, rows), the group chips with "+n more", and when the graph is drawn (tab shown, state
// changed, a newer drawing superseding an older one).

#include "features/graph/graph_panel.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "features/graph/graph_state.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using records::ChainDetail;
using records::StepDetail;
using ui::testing::DomNode;
using ui::testing::TestHost;

struct Inputs {
    ui::Signal<session::ChainList> chains;
    ui::Signal<bool> tab;
};

struct HarnessProps {
    Inputs* out = nullptr;
    bool operator==(const HarnessProps&) const = default;
};

// The panel as the main screen mounts it: the chain list and the tab flag are the test's.
ui::Node Harness(const HarnessProps& props) {
    auto chains = ui::use_signal(session::ChainList{});
    auto tab = ui::use_signal(false);
    if (ui::detail::first_render()) *props.out = {chains, tab};
    return ui::component(GraphPanel, GraphPanelProps{chains.get(), tab}, "GraphPanel");
}

ChainDetail chain(const std::string& root, const std::vector<std::string>& rest) {
    ChainDetail c{root, {{root, "", "http"}}, {}, {}};
    for (const auto& wf : rest)
        c.steps.push_back(StepDetail{wf, "queue:" + wf, "queue"});
    return c;
}

// Chains "orders" (orders, bill, ship) and "audit" (audit, ship, Archive).
session::ChainList site() {
    return {chain("orders", {"bill", "ship"}), chain("audit", {"ship", "Archive"})};
}

// `count` chains of two steps each: root-i, next-i.
session::ChainList many_chains(int count) {
    session::ChainList chains;
    for (int i = 0; i < count; ++i)
        chains.push_back(chain("root-" + std::to_string(i), {"next-" + std::to_string(i)}));
    return chains;
}

class GraphPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        host_ = std::make_unique<TestHost>(
            [this] { return ui::component(Harness, HarnessProps{&in_}, "Harness"); });
    }

    TestHost& host() { return *host_; }
    DomNode* button(std::string_view label) { return host().dom().by_text("button", label); }
    void click(std::string_view label) {
        auto* b = button(label);
        ASSERT_NE(b, nullptr) << label;
        host().click(b);
        host().settle();
    }
    void load(session::ChainList chains) {
        in_.chains.set(std::move(chains));
        host().settle();
    }
    void show_tab(bool on) {
        in_.tab.set(on);
        host().settle();
    }

    // The node ids of every drawing handed to the page so far, oldest first.
    std::vector<std::vector<std::string>> drawings() {
        const std::string head = "window.__zolm_graph && window.__zolm_graph.draw(";
        std::vector<std::vector<std::string>> out;
        for (const auto& script : host().scripts()) {
            if (!script.starts_with(head)) continue;
            const auto literal = script.substr(head.size(), script.size() - head.size() - 2);
            const auto data =
                nlohmann::json::parse(nlohmann::json::parse(literal).get<std::string>());
            std::vector<std::string> ids;
            for (const auto& n : data["nodes"])
                ids.push_back(n["id"]);
            out.push_back(std::move(ids));
        }
        return out;
    }
    std::size_t d3_loads() { return std::ranges::count(host().scripts(), graph_d3_script()); }

    std::vector<std::string> texts(std::string_view cls) {
        std::vector<std::string> out;
        for (auto* n : host().dom().by_class(cls))
            out.push_back(n->text_content());
        return out;
    }
    DomNode* row(std::string_view id) {
        for (auto* r : host().dom().by_class("graph-row"))
            if (r->text_content() == id) return r;
        return nullptr;
    }
    DomNode* checkbox(std::string_view id) {
        auto* r = row(id);
        return r ? r->children.front() : nullptr;
    }
    DomNode* filter_button() { return host().dom().by_class("graph-filter-btn").front(); }

    Inputs in_;
    std::unique_ptr<TestHost> host_;
};

TEST_F(GraphPanelTest, EmptyChainListShowsOnlyTheMessage) {
    show_tab(true);
    EXPECT_NE(host().dom().by_text("div", "No chain data available"), nullptr);
    EXPECT_EQ(host().dom().by_id("graph-svg"), nullptr);
    EXPECT_TRUE(host().dom().by_class("graph-toolbar").empty());
    EXPECT_TRUE(host().scripts().empty());
}

TEST_F(GraphPanelTest, FilterButtonAndPopoverHeader) {
    load(site());
    EXPECT_EQ(filter_button()->text_content(), "\u229e Filter");
    EXPECT_FALSE(filter_button()->has_class("active"));
    EXPECT_TRUE(host().dom().by_class("graph-popover").empty());

    host().click(filter_button());
    host().settle();
    EXPECT_TRUE(filter_button()->has_class("active"));
    EXPECT_EQ(texts("graph-popover-title"), std::vector<std::string>{"5 nodes"});
    EXPECT_EQ(texts("graph-link-btn"), std::vector<std::string>{"Hide all"});
    EXPECT_EQ(texts("graph-row"),
              (std::vector<std::string>{"Archive", "audit", "bill", "orders", "ship"}));

    host().change(checkbox("bill"), "", false);
    host().change(checkbox("ship"), "", false);
    host().settle();
    EXPECT_EQ(texts("graph-popover-title"), std::vector<std::string>{"5 nodes \u00b7 2 hidden"});
    EXPECT_EQ(texts("graph-link-btn"), (std::vector<std::string>{"Show all", "Hide all"}));
    EXPECT_TRUE(row("bill")->has_class("graph-row-hidden"));
    EXPECT_FALSE(checkbox("bill")->checked);
    EXPECT_FALSE(row("orders")->has_class("graph-row-hidden"));

    // Closed again, the button still shows the hidden count on the accent.
    host().click(filter_button());
    host().settle();
    EXPECT_EQ(filter_button()->text_content(), "\u229e Filter (2 hidden)");
    EXPECT_TRUE(filter_button()->has_class("active"));

    host().click(filter_button());
    host().settle();
    host().change(checkbox("bill"), "", true);
    host().settle();
    EXPECT_EQ(texts("graph-popover-title"), std::vector<std::string>{"5 nodes \u00b7 1 hidden"});
    click("Show all");
    EXPECT_EQ(texts("graph-popover-title"), std::vector<std::string>{"5 nodes"});
}

TEST_F(GraphPanelTest, SearchNarrowsTheListOnly) {
    load(site());
    show_tab(true);
    host().click(filter_button());
    host().settle();
    auto* search = host().dom().by_class("graph-search-input").front();
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"   ", {"Archive", "audit", "bill", "orders", "ship"}},
        {"ARCH \t Bi", {"Archive", "bill"}},
        {"au", {"audit"}},
        {"zzz", {}},
    };
    const auto drawn = drawings().size();
    for (const auto& [text, listed] : cases) {
        host().input(search, text);
        host().settle();
        EXPECT_EQ(texts("graph-row"), listed) << text;
        EXPECT_EQ(host().dom().by_class("graph-no-match").size(), listed.empty() ? 1u : 0u);
    }
    EXPECT_EQ(drawings().size(), drawn) << "typing a search never redraws";

    // Hide all hides every node of the model, not only the listed ones; then it shows all.
    host().input(search, "bill");
    host().settle();
    click("Hide all");
    EXPECT_EQ(filter_button()->text_content(), "\u229e Filter (5 hidden)");
    EXPECT_EQ(drawings().back(), std::vector<std::string>{});
    ASSERT_NE(button("Show all"), nullptr);
    host().click(host().dom().by_class("graph-link-btn").back());
    host().settle();
    EXPECT_EQ(filter_button()->text_content(), "\u229e Filter");
    EXPECT_EQ(drawings().back().size(), 5u);
}

TEST_F(GraphPanelTest, GroupChipsCutAtTenWithMoreAndLess) {
    struct Case {
        int groups;
        std::vector<std::string> extra;  // the buttons after the group chips
    };
    for (const auto& c : std::vector<Case>{{10, {}}, {11, {"+1 more"}}, {14, {"+4 more"}}}) {
        SetUp();
        load(many_chains(c.groups));
        const auto chips = host().dom().by_class("graph-chip-group");
        EXPECT_EQ(chips.size(), 10u) << c.groups;
        EXPECT_EQ(chips.front()->text_content(), "root-0 (2)");
        EXPECT_EQ(chips.front()->attr("title"), "root-0 \u2014 2 workflows");
        EXPECT_EQ(texts("graph-chip-more"), c.extra) << c.groups;
        if (c.extra.empty()) continue;
        click(c.extra.front());
        EXPECT_EQ(host().dom().by_class("graph-chip-group").size(), std::size_t(c.groups));
        EXPECT_EQ(texts("graph-chip-more"), std::vector<std::string>{"less"});
        click("less");
        EXPECT_EQ(host().dom().by_class("graph-chip-group").size(), 10u);
    }
}

TEST_F(GraphPanelTest, ChoosingAGroupDrawsItsMembersAndKeepsHiddenNodes) {
    load(site());
    show_tab(true);
    host().click(filter_button());
    host().settle();
    host().change(checkbox("ship"), "", false);
    host().settle();

    click("audit (3)");
    EXPECT_EQ(drawings().back(), (std::vector<std::string>{"Archive", "audit"}));
    EXPECT_TRUE(button("audit (3)")->has_class("active"));
    EXPECT_FALSE(button("All")->has_class("active"));
    EXPECT_EQ(texts("graph-popover-title"), std::vector<std::string>{"5 nodes \u00b7 1 hidden"});

    click("All");
    EXPECT_EQ(drawings().back(), (std::vector<std::string>{"Archive", "audit", "bill", "orders"}));

    // A chain list without the chosen chain: no chip is active and every shown node is drawn.
    click("audit (3)");
    load({chain("orders", {"bill", "ship"})});
    for (auto* chip : host().dom().by_class("graph-chip"))
        EXPECT_FALSE(chip->has_class("active"));
    EXPECT_EQ(drawings().back(), (std::vector<std::string>{"bill", "orders"}));
}

TEST_F(GraphPanelTest, DrawsOnlyWhileTheTabShowsAndOncePerReturn) {
    load(site());
    EXPECT_TRUE(drawings().empty()) << "nothing is drawn behind another tab";
    EXPECT_EQ(d3_loads(), 0u);

    show_tab(true);
    ASSERT_EQ(drawings().size(), 1u);
    EXPECT_EQ(d3_loads(), 1u);
    const auto& scripts = host().scripts();
    EXPECT_EQ(scripts.front(), graph_d3_script()) << "D3 comes before the first drawing";

    // Popover, chips and the same chain list again draw nothing.
    host().click(filter_button());
    host().settle();
    load(site());
    EXPECT_EQ(drawings().size(), 1u);

    // Hidden then shown: one drawing, with what changed meanwhile.
    show_tab(false);
    host().change(checkbox("bill"), "", false);
    host().settle();
    EXPECT_EQ(drawings().size(), 1u);
    show_tab(true);
    ASSERT_EQ(drawings().size(), 2u);
    EXPECT_EQ(drawings().back(), (std::vector<std::string>{"Archive", "audit", "orders", "ship"}));
    EXPECT_EQ(d3_loads(), 1u) << "D3 is evaluated once";

    // A new chain list draws again.
    load({chain("solo", {})});
    ASSERT_EQ(drawings().size(), 3u);
    EXPECT_EQ(drawings().back(), std::vector<std::string>{"solo"});
}

// A large drawing still being built when a small one starts never reaches the page after it.
TEST_F(GraphPanelTest, NewerDrawingSupersedesASlowerOlderOne) {
    load(many_chains(600));
    in_.tab.set(true);
    host().run_ready();   // the whole graph's drawing starts building
    click("root-7 (2)");  // the group's small drawing starts; both finish in any order
    const auto all = drawings();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), (std::vector<std::string>{"next-7", "root-7"}))
        << "the page's last drawing is the newest one";
}

}  // namespace
}  // namespace zolm::features
