// The chain list on the test host, over a session whose signals the test sets: rows and their
// parts, the filter, selecting a chain, and renaming one (commit, cancel, two windows).

#include "features/chain_list/chain_list.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "../../support/test_session.hpp"
#include "records/chain_names.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using records::ChainDetail;
using records::HealthPoint;
using records::StepDetail;
using ui::testing::DomNode;
using ui::testing::TestHost;

struct HarnessProps {
    std::string profile_dir;
    session::ProfileSession* out = nullptr;

    bool operator==(const HarnessProps&) const = default;
};

// The list as the main screen mounts it, the selection stored in the session.
ui::Node Harness(const HarnessProps& props) {
    auto s = zolm::testing::use_test_session({}, props.profile_dir);
    if (ui::detail::first_render()) *props.out = s;
    auto select = ui::use_callback<std::string>(
        [selected = s.selected_chain](const std::string& label) { selected.set(label); });
    return ui::component(ChainList, ChainListProps{s, select}, "ChainList");
}

ChainDetail chain(std::string label, std::vector<std::string> workflows,
                  std::vector<std::string> queues, std::string trigger) {
    ChainDetail c{std::move(label), {}, std::move(queues), {}};
    for (auto& wf : workflows)
        c.steps.push_back(StepDetail{std::move(wf), "servicebus", trigger});
    return c;
}

class ChainListTest : public ::testing::Test {
  protected:
    std::unique_ptr<TestHost> open_window(session::ProfileSession& s) {
        return std::make_unique<TestHost>([this, out = &s] {
            return ui::component(Harness, HarnessProps{dir_.path().string(), out}, "Harness");
        });
    }
    void mount() { host_ = open_window(s_); }
    TestHost& host() { return *host_; }

    void load_site() {
        s_.chains.set({chain("orders-wf", {"orders-wf", "Bill-Order"}, {"orders-in"}, "HTTP"),
                       chain("billing-wf", {"billing-wf"}, {}, "Queue billing-in"),
                       chain("audit-wf", {}, {"a", "b"}, "")});
        s_.chain_health.set({{"orders-wf", {94.99, 2, 1, 0}}, {"billing-wf", {100.0, 0, 0, 0}}});
        s_.last_checked.set({{"billing-wf", 2000}, {"orders-wf", 1000}});
        s_.health_history.set({{"orders-wf", {HealthPoint{1, 100.0}, HealthPoint{2, 90.0}}},
                               {"billing-wf", {HealthPoint{1, 100.0}}},
                               {"audit-wf", {HealthPoint{1, 50.0}, HealthPoint{2, 60.0}}}});
        host().run_ready();
    }

    std::vector<DomNode*> rows() { return host().dom().by_class("chain-item"); }
    DomNode* row(const std::string& name) {
        for (auto* r : rows()) {
            auto names = child_with_class(r, "chain-name");
            if (names && names->text_content() == name) return r;
        }
        return nullptr;
    }
    static DomNode* child_with_class(DomNode* node, std::string_view cls) {
        if (!node) return nullptr;
        for (auto* child : node->children) {
            if (child->has_class(cls)) return child;
            if (auto* found = child_with_class(child, cls)) return found;
        }
        return nullptr;
    }
    std::vector<std::string> row_names() {
        std::vector<std::string> names;
        for (auto* n : host().dom().by_class("chain-name"))
            names.push_back(n->text_content());
        return names;
    }
    std::string count() { return host().dom().find([](const DomNode& n) {
                                                 return n.tag == "h3";
                                             })->text_content(); }
    DomNode* filter_input() { return host().dom().by_class("chain-filter-input").front(); }
    std::vector<std::string> selected_rows() {
        std::vector<std::string> names;
        for (auto* r : host().dom().by_class("selected"))
            names.push_back(child_with_class(r, "chain-name")->text_content());
        return names;
    }
    std::string names_file() { return zolm::testing::read_file(dir_.path() / records::kChainNamesFile); }

    zolm::testing::TempDir dir_;
    session::ProfileSession s_;
    std::unique_ptr<TestHost> host_;
};

TEST_F(ChainListTest, EmptyProfileShowsOnlyTheNotice) {
    mount();
    const auto lists = host().dom().by_class("chain-list");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists.front()->attr("class"), "chain-list empty");
    EXPECT_EQ(lists.front()->text_content(), "No chains discovered");
    EXPECT_TRUE(host().dom().by_class("chain-filter-input").empty());
}

TEST_F(ChainListTest, RowsShowNameSizeHealthAndSparklineInCheckOrder) {
    mount();
    s_.chain_names.set({{"orders-wf", "Orders"}});
    load_site();
    EXPECT_EQ(count(), "3 chains");
    EXPECT_EQ(row_names(), (std::vector<std::string>{"billing-wf", "Orders", "audit-wf"}));

    DomNode* orders = row("Orders");
    ASSERT_NE(orders, nullptr);
    const DomNode* header = orders->children.at(0);
    EXPECT_EQ(header->attr("class"), "chain-header");
    EXPECT_EQ(header->children.at(0)->attr("class"), "dot error");  // dead letters
    EXPECT_EQ(header->text_content(), "Orders2 steps1 queue✎");
    const DomNode* badges = child_with_class(orders, "chain-health-badges");
    ASSERT_NE(badges, nullptr);
    ASSERT_EQ(badges->children.size(), 4u);
    EXPECT_EQ(badges->children[0]->attr("class"), "health-badge health-warn");
    EXPECT_EQ(badges->text_content(), "95%DL:2stuck:1");
    // The label under the display name, then the root's trigger.
    EXPECT_EQ(child_with_class(orders, "chain-original")->text_content(), "orders-wf");
    EXPECT_EQ(orders->children.back()->text_content(), "HTTP");

    // The sparkline of two points, drawn in the SVG namespace.
    const DomNode* wrap = child_with_class(orders, "chain-sparkline-wrap");
    ASSERT_NE(wrap, nullptr);
    EXPECT_EQ(wrap->attr("title"), "2 samples · trend +0.0% (oldest 95% → newest 95%)");
    const DomNode* svg = wrap->children.at(0);
    EXPECT_EQ(svg->ns, "svg");
    EXPECT_EQ(svg->attr("class"), "chain-sparkline spark-up");
    EXPECT_EQ(svg->attr("viewBox"), "0 0 60 16");
    EXPECT_EQ(svg->attr("preserveAspectRatio"), "none");
    ASSERT_EQ(svg->children.size(), 3u);
    EXPECT_EQ(svg->children[0]->attr("y1"), "15");
    EXPECT_EQ(svg->children[1]->attr("d"), "M0.0,1.0 L60.0,2.4");
    EXPECT_EQ(svg->children[2]->attr("cx"), "60");
    EXPECT_EQ(svg->children[2]->attr("cy"), "2.4000000000000004");

    // One history point: badges but no sparkline. No health entry: no dot, badges or sparkline
    // whatever the history holds.
    DomNode* billing = row("billing-wf");
    EXPECT_EQ(child_with_class(billing, "chain-sparkline-wrap"), nullptr);
    EXPECT_EQ(child_with_class(billing, "chain-health-badges")->text_content(), "100%");
    EXPECT_EQ(child_with_class(billing, "chain-original"), nullptr);
    DomNode* audit = row("audit-wf");
    EXPECT_EQ(child_with_class(audit, "dot"), nullptr);
    EXPECT_EQ(child_with_class(audit, "chain-health-badges"), nullptr);
    EXPECT_EQ(child_with_class(audit, "chain-header")->text_content(), "audit-wf0 steps2 queues✎");
}

TEST_F(ChainListTest, FilterNarrowsReordersByLabelAndKeepsItsText) {
    mount();
    s_.chain_names.set({{"audit-wf", "Zahlungen"}});
    load_site();
    struct Case {
        const char* filter;
        const char* count;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"ORDER", "1/3 chains", {"orders-wf"}},
        {"zahl BILL", "3 chains", {"Zahlungen", "billing-wf", "orders-wf"}},  // a step's "Bill"
        {"queue", "0/3 chains", {}},                 // trigger texts are not searched
        {"   ", "3 chains", {"billing-wf", "orders-wf", "Zahlungen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        host().input(filter_input(), c.filter);
        EXPECT_EQ(filter_input()->value, c.filter);
        EXPECT_EQ(count(), c.count);
        EXPECT_EQ(row_names(), c.names);
    }

    // The filter outlives an empty chain list.
    host().input(filter_input(), "order");
    s_.chains.set({});
    host().run_ready();
    EXPECT_TRUE(host().dom().by_class("chain-filter-input").empty());
    load_site();
    EXPECT_EQ(count(), "1/3 chains");
}

TEST_F(ChainListTest, ClickSelectsAndAFilterHidingTheSelectionDoesNotClearIt) {
    mount();
    load_site();
    EXPECT_TRUE(selected_rows().empty());
    host().click(child_with_class(row("orders-wf"), "chain-trigger"));  // bubbles to the row
    EXPECT_EQ(s_.selected_chain.peek(), "orders-wf");
    EXPECT_EQ(selected_rows(), std::vector<std::string>{"orders-wf"});

    host().input(filter_input(), "billing");
    EXPECT_TRUE(selected_rows().empty());
    EXPECT_EQ(s_.selected_chain.peek(), "orders-wf");
    host().input(filter_input(), "");
    EXPECT_EQ(selected_rows(), std::vector<std::string>{"orders-wf"});

    // The rename button does not select its row.
    host().click(child_with_class(row("billing-wf"), "chain-rename-btn"));
    EXPECT_EQ(s_.selected_chain.peek(), "orders-wf");
}

TEST_F(ChainListTest, RenameCommitsByEnterOrSaveAndCancelsByEscapeOrCancel) {
    mount();
    load_site();
    auto open_box = [&](const std::string& name) {
        host().click(child_with_class(row(name), "chain-rename-btn"));
        auto inputs = host().dom().by_class("chain-rename-input");
        EXPECT_EQ(inputs.size(), 1u);
        return inputs.empty() ? nullptr : inputs.front();
    };

    // Enter commits the trimmed text; other keys do nothing.
    DomNode* input = open_box("orders-wf");
    EXPECT_EQ(input->value, "orders-wf");
    host().input(input, "  Orders  ");
    host().keydown(input, "a");
    EXPECT_EQ(host().dom().by_class("chain-rename-input").size(), 1u);
    host().keydown(input, "Enter");
    EXPECT_TRUE(host().dom().by_class("chain-rename").empty());
    EXPECT_EQ(s_.chain_names.peek(), (session::ChainNames{{"orders-wf", "Orders"}}));
    EXPECT_EQ(names_file(), "orders-wf = Orders\n");
    EXPECT_NE(row("Orders"), nullptr);
    EXPECT_EQ(s_.selected_chain.peek(), std::nullopt);  // nothing in the box selects the row

    // The box opens with the display name; Save does what Enter does.
    input = open_box("Orders");
    EXPECT_EQ(input->value, "Orders");
    host().input(input, "Orders EU");
    host().click(host().dom().by_text("button", "Save"));
    EXPECT_EQ(names_file(), "orders-wf = Orders EU\n");

    // Escape and Cancel close the box and change nothing.
    for (const char* how : {"Escape", "Cancel"}) {
        SCOPED_TRACE(how);
        input = open_box("Orders EU");
        host().input(input, "Something else");
        if (std::string(how) == "Escape") {
            host().keydown(input, "Escape");
        } else {
            host().click(host().dom().by_text("button", "Cancel"));
        }
        EXPECT_TRUE(host().dom().by_class("chain-rename").empty());
        EXPECT_EQ(names_file(), "orders-wf = Orders EU\n");
        EXPECT_NE(row("Orders EU"), nullptr);
    }

    // Committing the label removes the name: the file keeps a single line feed.
    input = open_box("Orders EU");
    host().input(input, "orders-wf");
    host().keydown(input, "Enter");
    EXPECT_EQ(names_file(), "\n");
    EXPECT_TRUE(s_.chain_names.peek().empty());
    EXPECT_EQ(child_with_class(row("orders-wf"), "chain-original"), nullptr);
}

TEST_F(ChainListTest, TwoWindowsOfOneProfileKeepEachOthersRenames) {
    mount();
    load_site();
    session::ProfileSession other_session;
    auto other = open_window(other_session);
    other_session.chains.set(s_.chains.peek());
    other->run_ready();

    auto rename = [](TestHost& host, const std::string& name, const std::string& to) {
        DomNode* target = nullptr;
        for (auto* r : host.dom().by_class("chain-item")) {
            if (child_with_class(r, "chain-name")->text_content() == name) target = r;
        }
        ASSERT_NE(target, nullptr);
        host.click(child_with_class(target, "chain-rename-btn"));
        auto* input = host.dom().by_class("chain-rename-input").front();
        host.input(input, to);
        host.keydown(input, "Enter");
    };
    rename(host(), "orders-wf", "Orders");
    rename(*other, "billing-wf", "Billing");
    EXPECT_EQ(names_file(), "billing-wf = Billing\norders-wf = Orders\n");
    // Each window shows its own renames until the profile is opened again.
    EXPECT_EQ(other_session.chain_names.peek(), (session::ChainNames{{"billing-wf", "Billing"}}));
    EXPECT_EQ(records::load_chain_names(dir_.path().string()).size(), 2u);
}

}  // namespace
}  // namespace zolm::features
