// The chain list on the test host, over a session whose signals the test sets: rows and their
// parts, the filter (rows it hides stay in the page, hidden), selecting a chain, and full names in
// titles.

#include "features/chain_list/chain_list.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "../../support/temp_dir.hpp"
#include "../../support/test_session.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using records::ChainDetail;
using records::HealthPoint;
using records::StepDetail;
using ui::testing::DomNode;
using ui::testing::TestHost;

// Carries the session out of the component: the harness creates it while rendering, and the test
// needs it to set signals and read the selection.
struct HarnessProps {
    std::string profile_dir;
    // Written during the first render, so the target must exist before the window is opened.
    session::ProfileSession* out = nullptr;

    bool operator==(const HarnessProps&) const = default;
};

// The list as the main screen mounts it, the selection stored in the session.
ui::Node Harness(const HarnessProps& props) {
    auto s = zolm::testing::use_test_session({}, props.profile_dir);
    // Copied out once. The copy works on the same signals as the mounted list, which is why a test
    // that sets a signal on it sees the page change.
    if (ui::detail::first_render()) *props.out = s;
    // Choosing a chain writes its label to the session's signal, so the tests can check the
    // selection both there and in the row's class.
    auto select = ui::use_callback<std::string>(
        [selected = s.selected_chain](const std::string& label) { selected.set(label); });
    return ui::component(ChainList, ChainListProps{s, select}, "ChainList");
}

// Gives the same trigger to each step. With no workflows there is no step to hold it, so the
// trigger argument is then dropped.
ChainDetail chain(std::string label, std::vector<std::string> workflows,
                  std::vector<std::string> queues, std::string trigger) {
    ChainDetail c{std::move(label), {}, std::move(queues), {}};
    for (auto& wf : workflows)
        c.steps.push_back(StepDetail{std::move(wf), "servicebus", trigger});
    return c;
}

// Tests call mount() before they set any signal: the first render assigns the harness's session to
// s_, and signals set earlier would belong to the session it replaces. After setting signals they
// call run_ready(), so that the page catches up before it is read.
class ChainListTest : public ::testing::Test {
  protected:
    // The window keeps the address of the session passed in, so that session has to outlive it.
    // Taking it as a parameter lets one test open several windows, each with its own session.
    std::unique_ptr<TestHost> open_window(session::ProfileSession& s) {
        return std::make_unique<TestHost>([this, out = &s] {
            return ui::component(Harness, HarnessProps{dir_.path().string(), out}, "Harness");
        });
    }
    void mount() { host_ = open_window(s_); }
    TestHost& host() { return *host_; }

    // Three chains that differ on purpose: orders-wf has health and two history points, billing-wf
    // has health and one point, audit-wf has two points but no health, steps or last check. By
    // check time the order is billing-wf (2000), orders-wf (1000), then audit-wf.
    void load_site() {
        s_.chains.set({chain("orders-wf", {"orders-wf", "Bill-Order"}, {"orders-in"}, "HTTP"),
                       chain("billing-wf", {"billing-wf"}, {}, "Queue billing-in"),
                       chain("audit-wf", {}, {"a", "b"}, "")});
        s_.chain_health.set({{"orders-wf", {94.99, 2, 1, 0}}, {"billing-wf", {100.0, 0, 0, 0}}});
        s_.last_checked.set({{"billing-wf", 2000}, {"orders-wf", 1000}});
        s_.health_history.set({{"orders-wf", {HealthPoint{1, 100.0}, HealthPoint{2, 90.0}}},
                               {"billing-wf", {HealthPoint{1, 100.0}}},
                               {"audit-wf", {HealthPoint{1, 50.0}, HealthPoint{2, 60.0}}}});
        // The signals are all set before the page is brought up to date, so the tests see the
        // finished site and no half-loaded state.
        host().run_ready();
    }

    // The rows a person sees: those the filter hides stay in the page with the hidden attribute.
    std::vector<DomNode*> rows() {
        std::vector<DomNode*> shown;
        for (auto* r : host().dom().by_class("chain-item"))
            if (!r->attr("hidden")) shown.push_back(r);
        return shown;
    }
    // Looks a row up by the name it shows, which is the display name when there is one and not the
    // label. A row hidden by the filter is not found.
    DomNode* row(const std::string& name) {
        for (auto* r : rows()) {
            auto names = child_with_class(r, "chain-name");
            if (names && names->text_content() == name) return r;
        }
        return nullptr;
    }
    // Searches depth first, in page order, below the node but not the node itself. A null node
    // gives null, so the result of row() can be passed straight in.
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
        for (auto* r : rows())
            names.push_back(child_with_class(r, "chain-name")->text_content());
        return names;
    }
    std::string count() {
        return host().dom().find([](const DomNode& n) { return n.tag == "h3"; })->text_content();
    }
    // The field exists only while the list has chains, so call this after some are loaded. It is
    // looked up afresh each time because an emptied list removes it.
    DomNode* filter_input() { return host().dom().by_class("chain-filter-input").front(); }
    // Searches the whole page, hidden rows included. An empty result therefore means that no row
    // carries the class, not merely that the selected one is out of sight.
    std::vector<std::string> selected_rows() {
        std::vector<std::string> names;
        for (auto* r : host().dom().by_class("selected"))
            names.push_back(child_with_class(r, "chain-name")->text_content());
        return names;
    }

    // Members are destroyed in reverse order: the window goes first, then the session it uses,
    // then the profile directory.
    zolm::testing::TempDir dir_;
    session::ProfileSession s_;
    std::unique_ptr<TestHost> host_;
};

TEST_F(ChainListTest, EmptyProfileShowsOnlyTheNotice) {
    mount();
    const auto lists = host().dom().by_class("chain-list");
    // Stops the test here if the list is missing, because front() on an empty result would be
    // undefined.
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists.front()->attr("class"), "chain-list empty");
    EXPECT_EQ(lists.front()->text_content(), "No chains discovered");
    EXPECT_TRUE(host().dom().by_class("chain-filter-input").empty());
}

// An empty list is only known to be empty once discovery has answered.
TEST_F(ChainListTest, WhileDiscoveringAnEmptyListSaysSo) {
    mount();
    s_.chains_loading.set(true);
    host().run_ready();
    // Finds the list again at each call, since the node may have been replaced between two states.
    const auto text = [&] { return host().dom().by_class("chain-list").front()->text_content(); };
    EXPECT_EQ(text(), "Fetching workflow definitions from Azure...");

    // Loading is still true at this point: chains that have arrived are shown at once, and the
    // notice is for an empty list alone.
    s_.chains.set({chain("orders-wf", {"orders-wf"}, {}, "HTTP")});
    host().run_ready();
    EXPECT_EQ(row_names(), std::vector<std::string>{"orders-wf"});

    // The same empty list now gives the other notice, because loading has ended.
    s_.chains.set({});
    s_.chains_loading.set(false);
    host().run_ready();
    EXPECT_EQ(text(), "No chains discovered");
}

// A label holding a right-to-left override reads as stored, its control a mark; the row still
// selects the chain by its stored label.
TEST_F(ChainListTest, DirectionControlsInNamesShowAsMarks) {
    mount();
    const std::string label = "\u202Egnp.exe-process";
    // The control stands in both the label and the trigger, so the two texts are checked
    // separately.
    s_.chains.set({chain(label, {label, "archive"}, {}, "Queue \u202Ein")});
    host().run_ready();
    ASSERT_EQ(row_names(), std::vector<std::string>{"⟨U+202E⟩gnp.exe-process"});
    // The row is found by its marked text, the form in which the name is shown.
    DomNode* shown = row("⟨U+202E⟩gnp.exe-process");
    EXPECT_EQ(child_with_class(shown, "chain-trigger")->text_content(), "Queue ⟨U+202E⟩in");
    host().click(shown);
    // The selection must hold the stored label, since that is the key for the chain's health,
    // names and history; the marked text would match none of them.
    EXPECT_EQ(s_.selected_chain.peek(), label);
}

TEST_F(ChainListTest, RowsShowNameSizeHealthAndSparklineInCheckOrder) {
    mount();
    // No run_ready() is needed here, as load_site() ends with one.
    s_.chain_names.set({{"orders-wf", "Orders"}});
    load_site();
    EXPECT_EQ(count(), "3 chains");
    EXPECT_EQ(row_names(), (std::vector<std::string>{"billing-wf", "Orders", "audit-wf"}));

    DomNode* orders = row("Orders");
    ASSERT_NE(orders, nullptr);
    const DomNode* header = orders->children.at(0);
    EXPECT_EQ(header->attr("class"), "chain-header");
    // The rate of 94.99 alone would give a warning dot; the two dead letters raise it to error.
    EXPECT_EQ(header->children.at(0)->attr("class"), "dot error");  // dead letters
    // The text of neighbouring elements is joined without spaces, hence "Orders2 steps1 queue".
    EXPECT_EQ(header->text_content(), "Orders2 steps1 queue");
    const DomNode* badges = child_with_class(orders, "chain-health-badges");
    ASSERT_NE(badges, nullptr);
    // The joined text below accounts for three badges, so the fourth child adds no text of its
    // own.
    ASSERT_EQ(badges->children.size(), 4u);
    EXPECT_EQ(badges->children[0]->attr("class"), "health-badge health-warn");
    EXPECT_EQ(badges->text_content(), "95%DL:2stuck:1");
    // The label under the display name, then the root's trigger.
    EXPECT_EQ(child_with_class(orders, "chain-original")->text_content(), "orders-wf");
    EXPECT_EQ(orders->children.back()->text_content(), "HTTP");

    // The sparkline of two points, drawn in the SVG namespace.
    const DomNode* wrap = child_with_class(orders, "chain-sparkline-wrap");
    ASSERT_NE(wrap, nullptr);
    // With two points both windows hold the same pair: (100 + 90) / 2 = 95 on each side, so the
    // trend is zero although the line falls.
    EXPECT_EQ(wrap->attr("title"), "2 samples · trend +0.0% (oldest 95% → newest 95%)");
    const DomNode* svg = wrap->children.at(0);
    EXPECT_EQ(svg->ns, "svg");
    EXPECT_EQ(svg->attr("class"), "chain-sparkline spark-up");
    // The drawing uses x from 0 to 60 and y from 1 to 15, which leaves one unit free above and
    // below the line.
    EXPECT_EQ(svg->attr("viewBox"), "0 0 60 16");
    EXPECT_EQ(svg->attr("preserveAspectRatio"), "none");
    // In drawing order: the baseline at 15, the line, and the dot on the last point.
    ASSERT_EQ(svg->children.size(), 3u);
    EXPECT_EQ(svg->children[0]->attr("y1"), "15");
    EXPECT_EQ(svg->children[1]->attr("d"), "M0.0,1.0 L60.0,2.4");
    EXPECT_EQ(svg->children[2]->attr("cx"), "60");
    // The same height that the path gives as 2.4, here unrounded: 15 - 14 * 0.9.
    EXPECT_EQ(svg->children[2]->attr("cy"), "2.4000000000000004");

    // One history point: badges but no sparkline. No health entry: no dot, badges or sparkline
    // whatever the history holds.
    DomNode* billing = row("billing-wf");
    // A single point makes no line, so at least two are needed.
    EXPECT_EQ(child_with_class(billing, "chain-sparkline-wrap"), nullptr);
    EXPECT_EQ(child_with_class(billing, "chain-health-badges")->text_content(), "100%");
    // Without a display name the row already shows the label, so it is not repeated underneath.
    EXPECT_EQ(child_with_class(billing, "chain-original"), nullptr);
    DomNode* audit = row("audit-wf");
    // audit-wf does have two history points, so what is missing here is missing for want of a
    // health entry.
    EXPECT_EQ(child_with_class(audit, "dot"), nullptr);
    EXPECT_EQ(child_with_class(audit, "chain-health-badges"), nullptr);
    EXPECT_EQ(child_with_class(audit, "chain-header")->text_content(), "audit-wf0 steps2 queues");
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
    // In the second case each chain matches, so the count has no fraction, and the order is by
    // label: "Zahlungen" comes first because its label is audit-wf. Blanks alone are no terms, so
    // the last case returns to the order by check time, where the same chain is last.
    const Case cases[] = {
        {"ORDER", "1/3 chains", {"orders-wf"}},
        {"zahl BILL", "3 chains", {"Zahlungen", "billing-wf", "orders-wf"}},  // a step's "Bill"
        {"queue", "0/3 chains", {}},  // trigger texts are not searched
        {"   ", "3 chains", {"billing-wf", "orders-wf", "Zahlungen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filter);
        host().input(filter_input(), c.filter);
        // The field keeps the text as typed, blanks included; splitting and lower-casing must not
        // be written back to it.
        EXPECT_EQ(filter_input()->value, c.filter);
        EXPECT_EQ(count(), c.count);
        EXPECT_EQ(row_names(), c.names);
    }

    // The filter outlives an empty chain list.
    host().input(filter_input(), "order");
    // Emptying the list takes the field off the page, so the filter text has to live outside the
    // field to survive.
    s_.chains.set({});
    host().run_ready();
    EXPECT_TRUE(host().dom().by_class("chain-filter-input").empty());
    load_site();
    // "order" is applied again without being retyped, which leaves orders-wf.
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
    // The hidden row is still in the page, so this also shows that it gives up the selected class
    // while hidden.
    EXPECT_TRUE(selected_rows().empty());
    EXPECT_EQ(s_.selected_chain.peek(), "orders-wf");
    // Nothing is clicked again: the mark returns because the session kept the label.
    host().input(filter_input(), "");
    EXPECT_EQ(selected_rows(), std::vector<std::string>{"orders-wf"});
}

// A filter hides rows and clearing it shows the same page nodes again: no row is built anew, and
// widening costs what narrowing did.
TEST_F(ChainListTest, FilterChangesKeepEveryRowsPageNode) {
    mount();
    load_site();
    // Holds pointers to the page nodes, hidden ones included, so the comparison further down is
    // about identity and page order and not about equal content.
    const auto before = host().dom().by_class("chain-item");
    ASSERT_EQ(before.size(), 3u);
    // Reads the latest batch of page edits, so it must be called right after the input it
    // measures. Opening brackets stand for the size of the batch, and an "el" edit means that an
    // element was created.
    const auto edits = [&] {
        const auto& batch = host().batch_log().back();
        return std::make_pair(std::count(batch.begin(), batch.end(), '['),
                              batch.find("[\"el\"") != std::string::npos);
    };

    host().input(filter_input(), "billing");
    const auto narrowing = edits();
    EXPECT_EQ(row_names(), std::vector<std::string>{"billing-wf"});
    host().input(filter_input(), "");
    const auto widening = edits();
    EXPECT_EQ(row_names(), (std::vector<std::string>{"billing-wf", "orders-wf", "audit-wf"}));
    EXPECT_EQ(host().dom().by_class("chain-item"), before);
    EXPECT_FALSE(narrowing.second);
    EXPECT_FALSE(widening.second);
    // Narrowing hides two of three rows and widening shows the same two again, so the batches
    // should be equally large.
    EXPECT_EQ(widening.first, narrowing.first);
}

// A check of one chain costs the same in a list of 100 chains as in one of 1,000: its health
// (new, changed or gone) and its history reach its row, and neither the list nor another row is
// visited again, however the session's map was written (one entry, a whole new map, in place).
TEST_F(ChainListTest, OneChainsChangeVisitsOnlyItsRowWhateverTheListsSize) {
    using Change = std::function<void(session::ProfileSession&)>;
    // Each step has a name, a change and the text flow-7 must then show. The steps build on each
    // other: the history from the second survives the third, where the row shows nothing because
    // its health is gone, and is drawn again in the fourth. A rate of 10 lies at 15 - 1.4 = 13.6.
    const std::vector<std::tuple<std::string, Change, std::string>> steps = {
        {"health changes",
         [](auto& s) {
             // Writes one entry of the map.
             s.chain_health.assign("flow-7", {42.0, 3, 0, 0});
         },
         "42%DL:3 M0.0,1.1 L60.0,1.1"},
        {"history reloaded",
         [](auto& s) {
             // Copies the map, changes one entry and sets the whole copy, so the signal gets a new
             // map in which the other chains are unchanged.
             auto history = s.health_history.peek();
             history["flow-7"] = {HealthPoint{1, 99.0}, HealthPoint{2, 10.0}};
             s.health_history.set(std::move(history));
         },
         "42%DL:3 M0.0,1.1 L60.0,13.6"},
        {"health goes",
         [](auto& s) {
             auto health = s.chain_health.peek();
             health.erase("flow-7");
             s.chain_health.set(std::move(health));
         },
         ""},
        {"health comes in place",
         [](auto& s) { s.chain_health.update([](auto& h) {
                           // Changes the map inside the signal, without a new map to compare with
                           // the old one.
                           h["flow-7"] = {100.0, 0, 0, 0};
                       }); },
         "100% M0.0,1.1 L60.0,13.6"},
    };
    std::vector<std::vector<std::size_t>> visits;
    for (const int size : {100, 1000}) {
        // Declared before the window, so it is destroyed after it. Each size gets its own session,
        // so nothing is carried over from the smaller list.
        session::ProfileSession s;
        auto window = open_window(s);
        session::ChainList chains;
        session::ChainHealthMap health;
        session::HealthHistoryMap history;
        for (int i = 0; i < size; ++i) {
            const auto label = "flow-" + std::to_string(i);
            chains.push_back(chain(label, {label}, {"q-" + std::to_string(i)}, "HTTP"));
            health[label] = {99.0, 0, 0, 0};
            // Two points, so each row has a sparkline from the start.
            history[label] = {HealthPoint{1, 99.0}, HealthPoint{2, 99.0}};
        }
        s.chains.set(std::move(chains));
        s.chain_health.set(std::move(health));
        s.health_history.set(std::move(history));
        // Long lists mount in portions. Letting a minute pass finishes that work first; otherwise
        // rows still being mounted would be counted as visits caused by the change.
        window->advance(std::chrono::minutes(1));
        ASSERT_EQ(window->dom().by_class("chain-item").size(), static_cast<std::size_t>(size));

        auto& counts = visits.emplace_back();
        for (const auto& [what, change, shown] : steps) {
            // The counter runs on for the window's whole life, so the cost of one change is the
            // difference.
            const auto before = window->component_visits();
            change(s);
            window->run_ready();
            counts.push_back(window->component_visits() - before);

            DomNode* flow = nullptr;
            for (auto* r : window->dom().by_class("chain-item"))
                if (child_with_class(r, "chain-name")->text_content() == "flow-7") flow = r;
            ASSERT_NE(flow, nullptr);
            const auto* badges = child_with_class(flow, "chain-health-badges");
            const auto* path = child_with_class(flow, "spark-line");
            // Badges and line are joined into one string, and either may be absent; with neither
            // it stays empty, as expected once the health is gone.
            std::string seen = badges ? badges->text_content() : "";
            if (path) seen += " " + path->attr("d").value_or("");
            EXPECT_EQ(seen, shown) << what << " among " << size;
        }
    }
    // Compares the two sizes step by step. The number of visits itself is left open; it just must
    // not grow with the list.
    EXPECT_EQ(visits[0], visits[1]);
}

// A long list shows its top rows at once and mounts the rest over the following moments; a
// filter typed meanwhile applies to every chain.
TEST_F(ChainListTest, ALongListMountsItsTopFirstAndTheRestLater) {
    mount();
    session::ChainList chains;
    session::LastCheckedMap checked;
    std::vector<std::string> order;  // most recently checked first
    for (int i = 0; i < 300; ++i) {
        // Three digits keep the label order equal to the number order, and let "flow-29" match 290
        // to 299 alone: 29 itself is written flow-029.
        const auto label = fmt::format("flow-{:03}", i);
        chains.push_back(chain(label, {label}, {}, "HTTP"));
        // Falls from 1000 to 701, so the times are distinct and the order by check is flow-000 to
        // flow-299.
        checked[label] = 1000u - static_cast<unsigned>(i);
        order.push_back(label);
    }
    s_.chains.set(std::move(chains));
    s_.last_checked.set(std::move(checked));
    // Runs what is ready without moving the clock, so the later portions are still waiting.
    host().run_ready();

    const auto first = row_names();
    ASSERT_FALSE(first.empty());
    EXPECT_LT(first.size(), order.size());
    // The rows mounted first must be the top of the final order, not just any part of it.
    EXPECT_TRUE(std::equal(first.begin(), first.end(), order.begin()));
    // The count comes from the chain list, not from the rows mounted so far.
    EXPECT_EQ(count(), "300 chains");

    // The ten matches are the last in the order, so they appear only if the filter looks beyond
    // the rows mounted at first.
    host().input(filter_input(), "flow-29");
    std::vector<std::string> matching;
    for (int i = 290; i < 300; ++i)
        matching.push_back(fmt::format("flow-{}", i));
    EXPECT_EQ(row_names(), matching);
    EXPECT_EQ(count(), "10/300 chains");

    // The remaining rows are mounted while the filter is on: they join the page hidden, and the
    // shown rows stay the same.
    host().advance(std::chrono::minutes(1));
    EXPECT_EQ(host().dom().by_class("chain-item").size(), order.size());
    EXPECT_EQ(row_names(), matching);
    host().input(filter_input(), "");
    // With the filter cleared, the rows mounted late stand in their proper places.
    EXPECT_EQ(row_names(), order);
}

// A name cut short by the list's width reads whole in its title, the label under a display
// name too.
TEST_F(ChainListTest, NamesCarryTheirFullTextInTheirTitle) {
    mount();
    s_.chain_names.set({{"orders-wf", "Orders of the northern European warehouses"}});
    load_site();
    // The row is looked up by its full text, so that text is in the page uncut; any shortening is
    // a matter of display.
    const auto* name =
        child_with_class(row("Orders of the northern European warehouses"), "chain-name");
    EXPECT_EQ(name->attr("title"), "Orders of the northern European warehouses");
    EXPECT_EQ(child_with_class(row("Orders of the northern European warehouses"), "chain-original")
                  ->attr("title"),
              "orders-wf");
    // Without a display name the title holds the label.
    EXPECT_EQ(child_with_class(row("billing-wf"), "chain-name")->attr("title"), "billing-wf");
}

}  // namespace
}  // namespace zolm::features
