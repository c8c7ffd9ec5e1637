// The activity drawer against the process-wide log: badge and acknowledgement, the poll on the
// virtual clock, filters, rows with details, copy and clear.

#include "features/activity/activity_panel.hpp"
#include "features/common/click_handlers.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "records/activity_log.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using records::ActivityEvent;
using records::ActivityLevel;
using records::log_activity;
using ui::testing::DomNode;
using ui::testing::TestHost;

// Drives the activity drawer through a rendered DOM: a test writes entries to the process-wide
// log, mounts the panel, clicks, and reads classes and texts back. Entries logged before mounting
// show in the first render, while those logged afterwards appear at the next poll, so such a test
// advances the virtual clock by kPoll first; kPoll must therefore not be shorter than the panel's
// own interval. The log outlives each host, which is why the fixture empties it around every test.
// Line formatting and the plain clipboard handler are tested without the fixture.
constexpr std::chrono::milliseconds kPoll{750};

// A missing node reads "<missing>" and a node without a class reads "", so a failed comparison
// tells the two apart.
std::string class_of(const DomNode* node) {
    return node ? node->attr("class").value_or("") : "<missing>";
}

class ActivityPanelTest : public ::testing::Test {
  protected:
    // Entries left by an earlier test in the same process would change the counts and the badge.
    void SetUp() override { records::clear_activity(); }
    void TearDown() override {
        // The panel goes before the log is emptied, so no mounted panel is left to see the
        // clearing.
        host_.reset();
        records::clear_activity();
    }

    // May be called again within a test: the new host is built first, then the assignment destroys
    // the old one, so references and nodes taken from the old host must not be used afterwards.
    TestHost& mount() {
        host_ = std::make_unique<TestHost>(
            [] { return ui::component(ActivityPanel, ActivityPanelProps{}, "ActivityPanel"); });
        return *host_;
    }
    // Needs a mount() before it, since the pointer is dereferenced unchecked; the helpers below
    // that go through it share this precondition.
    TestHost& host() { return *host_; }

    DomNode* launcher() {
        auto found = host().dom().by_class("activity-fab");
        return found.empty() ? nullptr : found.front();
    }
    // The badge's text, or "" when the launcher has none.
    std::string badge() {
        auto found = host().dom().by_class("activity-fab-badge");
        return found.empty() ? "" : found.front()->text_content();
    }
    bool drawer_shown() { return !host().dom().by_class("activity-drawer").empty(); }
    // A closed drawer gives a text no count can equal, so a comparison cannot pass by accident.
    std::string count_text() {
        auto found = host().dom().by_class("activity-drawer-count");
        return found.empty() ? "<no drawer>" : found.front()->text_content();
    }
    std::string empty_text() {
        auto found = host().dom().by_class("activity-empty");
        return found.empty() ? "" : found.front()->text_content();
    }
    // Looks the rows up afresh at each call; the tests call it again after a click or a poll
    // rather than keep nodes from an earlier render.
    std::vector<DomNode*> rows() { return host().dom().by_class("activity-row"); }
    std::vector<std::string> shown_actions() {
        std::vector<std::string> actions;
        for (DomNode* node : host().dom().by_class("activity-action"))
            actions.push_back(node->text_content());
        return actions;
    }
    DomNode* button(const char* label) { return host().dom().by_text("button", label); }
    void toggle() { host().click(launcher()); }

  private:
    std::unique_ptr<TestHost> host_;
};

TEST_F(ActivityPanelTest, LauncherShowsUnseenErrorsLoggedBeforeTheWindowOpened) {
    struct Case {
        int errors;
        const char* cls;
        const char* title;
        const char* badge;
    };
    const Case cases[] = {
        {0, "activity-fab", "Activity log", ""},
        {3, "activity-fab activity-fab-alert", "3 new error(s) — click to view", "3"},
        {1234, "activity-fab activity-fab-alert", "1234 new error(s) — click to view", "1234"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errors);
        // Without this the cases would add up: the last one would show 1237 errors, 3 + 1234,
        // instead of 1234.
        records::clear_activity();
        // A warning is present in every case, so the case with 0 errors also proves that warnings
        // raise no badge.
        log_activity(ActivityLevel::Warn, "Check all stopped early", "", "throttled");
        for (int i = 0; i < c.errors; ++i)
            log_activity(ActivityLevel::Error, "Chain discovery failed", "app", "boom");
        mount();
        EXPECT_EQ(class_of(launcher()), c.cls);
        EXPECT_EQ(launcher()->attr("title").value_or(""), c.title);
        EXPECT_EQ(badge(), c.badge);
        // The launcher's whole text is the icon followed directly by the badge, for example "📋3",
        // and the icon alone when there are no errors.
        EXPECT_EQ(launcher()->text_content(), std::string("📋") + c.badge);
        EXPECT_FALSE(drawer_shown());
    }
}

TEST_F(ActivityPanelTest, PollRaisesBadgeAndOnlyOpeningAcknowledges) {
    mount();
    log_activity(ActivityLevel::Error, "Purge failed", "orders", "denied");
    EXPECT_EQ(badge(), "");  // nothing before the poll
    host().advance(kPoll);
    EXPECT_EQ(badge(), "1");

    toggle();  // open: acknowledges
    EXPECT_TRUE(drawer_shown());
    EXPECT_EQ(badge(), "");
    EXPECT_EQ(class_of(launcher()), "activity-fab");
    // Opening resets the log's own count of unseen errors, not just the badge drawn from it.
    EXPECT_EQ(records::activity_error_count(), 0u);

    // An error while the drawer is open raises the badge again; nothing closes the drawer.
    log_activity(ActivityLevel::Error, "Requeue failed", "orders", "");
    host().advance(kPoll);
    EXPECT_EQ(badge(), "1");
    EXPECT_TRUE(drawer_shown());
    // Both errors are still listed: acknowledging the first one reset the count but removed no
    // entry.
    EXPECT_EQ(count_text(), "2 / 2");

    // Closing, with the launcher or with the close button, acknowledges nothing.
    toggle();
    EXPECT_FALSE(drawer_shown());
    EXPECT_EQ(badge(), "1");
    EXPECT_EQ(records::activity_error_count(), 1u);
    // Reopening acknowledges the second error, so the badge expected after the close button can
    // come only from the third.
    toggle();
    EXPECT_EQ(badge(), "");
    log_activity(ActivityLevel::Error, "Send failed", "orders", "");
    host().advance(kPoll);
    host().click(button("✕"));
    EXPECT_FALSE(drawer_shown());
    EXPECT_EQ(badge(), "1");
    EXPECT_EQ(records::activity_error_count(), 1u);
}

TEST_F(ActivityPanelTest, IdleLogSendsNothingToThePage) {
    records::log_activity_info("Opened az login", "");
    mount();
    toggle();
    // Taken after mounting and opening, so that the batches those two send are not counted against
    // the idle time.
    const auto before = host().batches();
    // Thirty seconds is forty times kPoll, so many polls run over an unchanged log and none may
    // cause an update.
    host().advance(std::chrono::seconds(30));
    EXPECT_EQ(host().batches(), before);

    records::log_activity_info("Logged in to Azure", "");
    host().advance(kPoll);
    EXPECT_GT(host().batches(), before);
    EXPECT_EQ(count_text(), "2 / 2");
}

// The entries are logged oldest first with two each of Info and Ok, so that the order within a
// filter shows: Ok must give o2 before o1. The count reads matching entries over all entries, here
// 2 / 6.
TEST_F(ActivityPanelTest, PillsFilterNewestFirstAndInfoOnlyUnderAll) {
    log_activity(ActivityLevel::Info, "i1", "", "");
    log_activity(ActivityLevel::Ok, "o1", "", "");
    log_activity(ActivityLevel::Warn, "w1", "", "");
    log_activity(ActivityLevel::Error, "e1", "", "");
    log_activity(ActivityLevel::Ok, "o2", "", "");
    log_activity(ActivityLevel::Info, "i2", "", "");
    mount();
    toggle();

    struct Case {
        const char* pill;
        const char* selected_class;
        std::vector<std::string> actions;
        const char* count;
    };
    // All comes last, after the narrower filters, so the case also checks that going back to it
    // restores the full list, Info entries included.
    const Case cases[] = {
        {"Errors", "activity-filter-pill active error", {"e1"}, "1 / 6"},
        {"Warns", "activity-filter-pill active warn", {"w1"}, "1 / 6"},
        {"Ok", "activity-filter-pill active ok", {"o2", "o1"}, "2 / 6"},
        {"All", "activity-filter-pill active", {"i2", "o2", "e1", "w1", "o1", "i1"}, "6 / 6"},
    };
    // A pill keeps its level class when it is not selected and lacks just "active".
    const std::vector<std::pair<const char*, const char*>> unselected = {
        {"All", "activity-filter-pill"},
        {"Errors", "activity-filter-pill error"},
        {"Warns", "activity-filter-pill warn"},
        {"Ok", "activity-filter-pill ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pill);
        host().click(button(c.pill));
        EXPECT_EQ(shown_actions(), c.actions);
        EXPECT_EQ(count_text(), c.count);
        // Checks all four pills after each click, so a pill that stayed active from the case
        // before would fail.
        for (const auto& [pill, cls] : unselected)
            EXPECT_EQ(class_of(button(pill)), std::string(pill) == c.pill ? c.selected_class : cls);
    }
}

TEST_F(ActivityPanelTest, EmptyTextsTellNoEntriesFromNoMatches) {
    mount();
    toggle();
    EXPECT_EQ(empty_text(), "No activity yet — actions and errors will appear here.");
    EXPECT_EQ(count_text(), "0 / 0");

    // Even steps are warnings and odd ones Info, six of each and no error, so the Errors filter
    // matches 0 of 12.
    for (int i = 0; i < 12; ++i)
        log_activity(i % 2 ? ActivityLevel::Info : ActivityLevel::Warn, "step", "", "");
    host().advance(kPoll);
    host().click(button("Errors"));
    EXPECT_EQ(empty_text(), "No events match this filter.");
    EXPECT_EQ(count_text(), "0 / 12");
    EXPECT_TRUE(rows().empty());
}

TEST_F(ActivityPanelTest, RowsShowTheirLevelAndExpandDetailsByPosition) {
    log_activity(ActivityLevel::Info, "Opened az login", "tenant-a", "");
    log_activity(ActivityLevel::Error, "Purge failed", "orders", "first line\nsecond line");
    mount();
    toggle();
    // The snapshot runs oldest first and the rows newest first, so row 0 is compared with
    // snapshot[1] and row 1 with snapshot[0].
    const auto snapshot = records::activity_snapshot();

    // Collects the texts of the element children alone. A row with a detail has a fifth cell for
    // the arrow; one without has four.
    auto cells = [&](DomNode* row) {
        std::vector<std::string> texts;
        for (DomNode* child : row->children)
            if (child->kind == DomNode::Kind::Element) texts.push_back(child->text_content());
        return texts;
    };
    // The element after a row in its parent, when it is a detail block.
    auto detail_after = [](DomNode* row) -> DomNode* {
        // Finds the row among its siblings, then lets the first one after it that is no
        // placeholder decide: a detail block is returned, anything else, such as the next row,
        // gives null. A row that is last gives null too.
        auto& siblings = row->parent->children;
        for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
            if (siblings[i] == row)
                for (std::size_t j = i + 1; j < siblings.size(); ++j) {
                    if (siblings[j]->kind == DomNode::Kind::Placeholder) continue;
                    return siblings[j]->has_class("activity-detail") ? siblings[j] : nullptr;
                }
        return nullptr;
    };

    ASSERT_EQ(rows().size(), 2u);
    EXPECT_EQ(class_of(rows()[0]), "activity-row activity-error clickable");
    EXPECT_EQ(cells(rows()[0]),
              (std::vector<std::string>{snapshot[1].time, "✕", "Purge failed", "orders", "▶"}));
    EXPECT_EQ(class_of(rows()[1]), "activity-row activity-info");
    EXPECT_EQ(cells(rows()[1]),
              (std::vector<std::string>{snapshot[0].time, "·", "Opened az login", "tenant-a"}));
    EXPECT_EQ(detail_after(rows()[0]), nullptr);

    host().click(rows()[0]);
    ASSERT_NE(detail_after(rows()[0]), nullptr);
    EXPECT_EQ(detail_after(rows()[0])->children.at(0)->tag, "pre");
    EXPECT_EQ(detail_after(rows()[0])->text_content(), "first line\nsecond line");
    EXPECT_EQ(cells(rows()[0]).back(), "▼");

    // A row without a detail ignores clicks.
    const auto before = host().batches();
    // An unchanged batch count shows that the click sent the page nothing at all, which is
    // stricter than finding no detail block.
    host().click(rows()[1]);
    EXPECT_EQ(host().batches(), before);
    EXPECT_EQ(detail_after(rows()[1]), nullptr);

    // Rows go by position: the newcomer at the top inherits the first row's open flag.
    log_activity(ActivityLevel::Warn, "Check all stopped early", "", "throttled");
    host().advance(kPoll);
    ASSERT_EQ(rows().size(), 3u);
    EXPECT_EQ(class_of(rows()[0]), "activity-row activity-warn clickable");
    ASSERT_NE(detail_after(rows()[0]), nullptr);
    EXPECT_EQ(detail_after(rows()[0])->text_content(), "throttled");
    // The error whose detail was open has moved to the second position and now shows closed.
    EXPECT_EQ(cells(rows()[1]).back(), "▶");
    EXPECT_EQ(detail_after(rows()[1]), nullptr);

    host().click(rows()[0]);
    EXPECT_EQ(detail_after(rows()[0]), nullptr);
    EXPECT_EQ(cells(rows()[0]).back(), "▶");
}

TEST(FormatActivityLine, OneLineOrDetailIndentedOnce) {
    struct Case {
        ActivityEvent event;
        const char* line;
    };
    // An empty target still leaves the blank after the action, so those lines end in a space. A
    // detail goes on a new line after four spaces, put before its first line only: "d" in the last
    // case starts at the margin, and quotes, backslash and tab stay as they are.
    const Case cases[] = {
        {{"10:04:05", 0, ActivityLevel::Warn, "Check all completed with errors", "", ""},
         "[10:04:05] warn — Check all completed with errors "},
        {{"09:00:00", 0, ActivityLevel::Info, "Opened az login", "tenant-a", ""},
         "[09:00:00] info — Opened az login tenant-a"},
        {{"23:59:59", 0, ActivityLevel::Ok, "Check all completed", "", ""},
         "[23:59:59] ok — Check all completed "},
        {{"00:00:01", 0, ActivityLevel::Error, "Purge failed", "orders", "a \"b\"\\c\nd\te"},
         "[00:00:01] error — Purge failed orders\n    a \"b\"\\c\nd\te"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(format_activity_line(c.event), c.line);
}

TEST_F(ActivityPanelTest, CopyTakesTheVisibleEntriesAsText) {
    log_activity(ActivityLevel::Warn, "Check all completed with errors", "", "");
    log_activity(ActivityLevel::Info, "Opened az login", "", "");
    log_activity(ActivityLevel::Warn, "Purge slow", "orders", "say \"hi\"\\C:\\tmp\nnext line");
    log_activity(ActivityLevel::Error, "Purge failed", "orders", "");
    mount();
    toggle();
    const auto s = records::activity_snapshot();

    host().click(button("Warns"));
    host().click(button("Copy"));
    // Stops the test here if nothing was copied, because back() on an empty vector is undefined.
    ASSERT_EQ(host().copied().size(), 1u);
    // The warnings come newest first, s[2] and then s[0], joined by one line break with none after
    // the last.
    EXPECT_EQ(host().copied().back(),
              "[" + s[2].time + "] warn — Purge slow orders\n    say \"hi\"\\C:\\tmp\nnext line\n" +
                  "[" + s[0].time + "] warn — Check all completed with errors ");

    host().click(button("All"));
    host().click(button("Copy"));
    EXPECT_EQ(host().copied().back(),
              format_activity_line(s[3]) + "\n" + format_activity_line(s[2]) + "\n" +
                  format_activity_line(s[1]) + "\n" + format_activity_line(s[0]));

    // No Ok entry was logged, yet the click still copies: the empty text replaces the four lines
    // copied before it.
    host().click(button("Ok"));
    host().click(button("Copy"));
    EXPECT_EQ(host().copied().back(), "");
    // The desktop clipboard, not the page's: nothing goes through a script.
    EXPECT_TRUE(host().scripts().empty());
}

TEST_F(ActivityPanelTest, ClearEmptiesAtOnceKeepingDrawerAndFilter) {
    log_activity(ActivityLevel::Error, "Purge failed", "orders", "");
    log_activity(ActivityLevel::Ok, "Sent", "orders", "");
    mount();
    toggle();
    host().click(button("Errors"));
    // Logged after the drawer was opened, so it is still unacknowledged when Clear is clicked and
    // the badge has something to lose.
    log_activity(ActivityLevel::Error, "Requeue failed", "orders", "");
    host().advance(kPoll);
    EXPECT_EQ(badge(), "1");
    EXPECT_EQ(count_text(), "2 / 3");

    host().click(button("Clear"));
    // The clock is not advanced after the click: clearing from the panel shows at once, unlike
    // entries logged from outside.
    EXPECT_EQ(count_text(), "0 / 0");
    EXPECT_EQ(badge(), "");
    EXPECT_TRUE(drawer_shown());
    EXPECT_EQ(class_of(button("Errors")), "activity-filter-pill active error");
    // The text follows the selected filter, not the log: even with no entries at all, Errors gives
    // the no-match wording.
    EXPECT_EQ(empty_text(), "No events match this filter.");
    EXPECT_TRUE(records::activity_snapshot().empty());
    EXPECT_EQ(records::activity_error_count(), 0u);

    log_activity(ActivityLevel::Error, "Send failed", "orders", "");
    // The new entry is in the log already, but the drawer keeps its old count until the next poll.
    EXPECT_EQ(count_text(), "0 / 0");
    host().advance(kPoll);
    EXPECT_EQ(count_text(), "1 / 1");
    EXPECT_EQ(shown_actions(), (std::vector<std::string>{"Send failed"}));
}

struct CopyButtonProps {
    bool operator==(const CopyButtonProps&) const = default;
};
// The text to copy is handed over when the button is rendered, so the click itself needs to supply
// nothing.
ui::Node CopyButton(const CopyButtonProps&) {
    return ui::el("button").on_click(copy_text_to_clipboard("/subscriptions/s/x"))(
        ui::text("Copy scope"));
}

TEST(CopyTextToClipboard, PutsItsCapturedTextOnTheClipboard) {
    TestHost host([] { return ui::component(CopyButton, CopyButtonProps{}); });
    host.click(host.dom().by_text("button", "Copy scope"));
    // The second click shows that the handler can run again, each run adding its own copy of the
    // text.
    host.click(host.dom().by_text("button", "Copy scope"));
    EXPECT_EQ(host.copied(),
              (std::vector<std::string>{"/subscriptions/s/x", "/subscriptions/s/x"}));
}

}  // namespace
}  // namespace zolm::features
