// The Queues tab on the test host, against the fake az and the HTTPS Service Bus stand-in: the
// table, the dead-letter panel and its rows, the confirmation dialog and the maintenance runs,
// the send panel with its templates, and the activity entries of each.

#include "features/chain_detail/queues_section.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../fakes/service_bus_server.hpp"
#include "../../support/dom_texts.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/temp_dir.hpp"
#include "../../support/test_session.hpp"
#include "records/activity_log.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using records::ActivityLevel;
using testing::SbFault;
using testing::ServiceBusServer;
using ui::testing::DomNode;
using ui::testing::TestHost;

// Mounts the Queues section in a test host and drives it with clicks and typed input, while a
// scripted az hands out the connection string and a local server plays the broker. Harness creates
// the signals the section is rendered with and copies them out through Handles, so a test can set
// counts or read panel state from outside the tree. A test first sets up the fake az and the
// broker's messages, then mounts, sets counts, runs the host and clicks. Answers held back by a
// fault let it look at states in between. Outcomes are checked in the page, on the broker and in
// the activity log.
struct Handles {
    session::ProfileSession session;
    ui::Signal<session::QueueCounts> counts;
    ui::Signal<session::QueueErrors> errors;
    QueuePanelSignals panels;
};

// Harness dereferences http and out without a check, so whoever mounts it has to set both. The
// defaulted comparison looks at their addresses, not at what they point to.
struct HarnessProps {
    records::AzConfig config;
    std::vector<std::string> queues;
    const services::HttpOptions* http = nullptr;
    Handles* out = nullptr;

    bool operator==(const HarnessProps&) const = default;
};

// What the chain detail view does for the tab: the panel signals are its own, the section is
// rendered with them.
ui::Node Harness(const HarnessProps& props) {
    auto s = zolm::testing::use_test_session(props.config, "");
    auto counts = ui::use_signal(session::QueueCounts{});
    auto errors = ui::use_signal(session::QueueErrors{});
    auto panels = use_queue_panel_signals(props.config, *props.http);
    // The copy is made once, on the first render. Later calls such as h_.counts.set still reach
    // the mounted section, because a copied signal refers to the same state.
    if (ui::detail::first_render()) *props.out = Handles{s, counts, errors, panels};
    return ui::component(QueuesSection, QueuesSectionProps{s, props.queues, counts, errors, panels},
                         "QueuesSection");
}

constexpr const char* kSub = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
constexpr const char* kRg = "rg-integration-prod";

class QueuesSectionTest : public ::testing::Test {
  protected:
    // The activity log is shared by all tests in the process. Entries left by an earlier test
    // would shift the indexes and sizes checked here.
    void SetUp() override { records::clear_activity(); }

    // Builds the script for the fake az: rule 0 answers the namespace listing, rule 1 the key
    // lookup. Other tests change these rules by index, so their order has to stay.
    nlohmann::json scenario(int key_delay_ms = 0, bool keys_fail = false) {
        nlohmann::json keys = {{"prefix", {"servicebus", "namespace", "authorization-rule"}}};
        // The failing lookup prints a text with a SharedAccessKey in it, which lets tests check
        // that the key does not reach the page or the log.
        if (keys_fail) {
            keys["stderr"] = "ERROR: denied for Endpoint=sb://x/;SharedAccessKey=c2EagyO6ZUrhjF==";
            keys["exit"] = 1;
        } else {
            keys["stdout"] = server_.connection_string() + "\n";
        }
        // Delays the key lookup alone, which keeps a peek or a run waiting before its first
        // request to the broker.
        keys["delay_ms"] = key_delay_ms;
        return {{"rules",
                 {{{"prefix", {"servicebus", "namespace", "list"}},
                   {"stdout_json", nlohmann::json::array({{{"name", "sb-found"}}})}},
                  keys}}};
    }

    void mount(std::vector<std::string> queues, std::string ns = "sb-orders") {
        config_.subscription = kSub;
        config_.resource_group = kRg;
        config_.sb_namespace = std::move(ns);
        config_.local_dir = dir_.path().string();
        // The props carry the addresses of http_ and h_, so both must outlive the host. The queue
        // list is copied into the lambda, while config_ is read from the fixture when the lambda
        // runs.
        host_ = std::make_unique<TestHost>([this, queues] {
            return ui::component(Harness, HarnessProps{config_, queues, &http_, &h_}, "Harness");
        });
        // Once this is done the first render has filled h_, so tests may use its signals as soon
        // as mount returns.
        host_->run_ready();
    }
    TestHost& host() { return *host_; }

    // Finds a row by the exact text of the first child in its name cell, and gives null when there
    // is none. The at() calls throw if the row is built differently.
    DomNode* row(const std::string& queue) {
        for (auto* r : host().dom().by_class("queue-row")) {
            if (r->children.at(0)->children.at(0)->text == queue) return r;
        }
        return nullptr;
    }
    // Searches the descendants depth first and returns the first match in document order; the node
    // itself is not tested. A null node gives null, so the result of row can be passed in
    // directly.
    static DomNode* within(DomNode* node, std::string_view cls) {
        if (!node) return nullptr;
        for (auto* child : node->children) {
            if (child->has_class(cls)) return child;
            if (auto* found = within(child, cls)) return found;
        }
        return nullptr;
    }
    // Null stands for no match as well as for several, so a non-null result also proves that the
    // element is unique.
    DomNode* one(std::string_view cls) {
        auto all = host().dom().by_class(cls);
        return all.size() == 1 ? all.front() : nullptr;
    }
    DomNode* button(std::string_view label) { return host().dom().by_text("button", label); }
    // The placeholder makes a missing element show up as a readable mismatch instead of a null
    // dereference.
    std::string text_of(std::string_view cls) {
        auto* node = one(cls);
        return node ? node->text_content() : "<none>";
    }
    // ASSERT_NE returns from this helper alone. A missing node is recorded as a failure, but the
    // calling test goes on with its next line.
    void click(DomNode* node) {
        ASSERT_NE(node, nullptr);
        host().click(node);
    }
    std::string everything() { return host().dom().serialize(); }

    zolm::testing::TempDir dir_;
    ServiceBusServer server_;
    services::HttpOptions http_ = server_.client_options();
    records::AzConfig config_;
    Handles h_;
    // Declared last and so destroyed first: the mounted tree is gone before the handles, the HTTP
    // options and the server it works with.
    std::unique_ptr<TestHost> host_;
};

TEST_F(QueuesSectionTest, RowsShowCountsErrorsAndTheirTools) {
    zolm::testing::FakeAz az(scenario());
    mount({"fresh", "empty", "busy", "broken"});
    // Each pair is the active count, then the dead-letter count. "fresh" gets no entry at all and
    // "broken" gets -1 for its dead letters; both are shown as a dash, unlike a known 0.
    h_.counts.set({{"empty", {0, 0}}, {"busy", {5, 2}}, {"broken", {7, -1}}});
    h_.errors.set({{"broken", "az failed: quota"}});
    host().run_ready();

    struct Case {
        const char* queue;
        const char* active;
        const char* active_class;
        const char* dead;
        const char* dead_class;
        bool peek;
    };
    // The peek button appears for a dead-letter count above zero: "busy" with 2 has it, "empty"
    // with 0 and "broken" with -1 do not. Send and portal buttons are expected on all four rows.
    const Case cases[] = {
        {"fresh", "—", "qcol qcol-active qcol-pending", "—", "qcol qcol-dl qcol-pending", false},
        {"empty", "0", "qcol qcol-active", "0", "qcol qcol-dl", false},
        {"busy", "5", "qcol qcol-active", "2", "qcol qcol-dl warn", true},
        {"broken", "7", "qcol qcol-active", "—", "qcol qcol-dl qcol-pending", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        DomNode* r = row(c.queue);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->children.at(1)->text_content(), c.active);
        EXPECT_EQ(r->children.at(1)->attr("class"), c.active_class);
        EXPECT_EQ(r->children.at(2)->text_content(), c.dead);
        EXPECT_EQ(r->children.at(2)->attr("class"), c.dead_class);
        EXPECT_EQ(within(r, "sb-peek-btn") != nullptr, c.peek);
        EXPECT_NE(within(r, "sb-send-btn"), nullptr);
        EXPECT_NE(within(r, "portal-link"), nullptr);
    }
    DomNode* broken = row("broken")->children.at(0);
    // With an error, the tooltip is the queue name, a blank line and the message. Without one it
    // is the bare name, as for "busy" below.
    EXPECT_EQ(broken->attr("title"), "broken\n\n⚠ az failed: quota");
    EXPECT_NE(within(broken, "queue-err-icon"), nullptr);
    EXPECT_EQ(row("busy")->children.at(0)->attr("title"), "busy");
    // text_content joins the cells without a separator, hence the run-together words.
    EXPECT_EQ(host().dom().by_class("queues-header").front()->text_content(),
              "QueueActiveDead-Letter");
}

TEST_F(QueuesSectionTest, PortalButtonNeedsANamespaceFromTheProfileOrTheLookup) {
    zolm::testing::FakeAz az(scenario());
    mount({"orders"}, "");
    EXPECT_EQ(within(row("orders"), "portal-link"), nullptr);
    // Set by hand in place of a lookup. The row has to pick up the change and show the portal
    // button although the profile still has no namespace.
    h_.session.found_namespace.set("sb-found");
    host().run_ready();
    EXPECT_NE(within(row("orders"), "portal-link"), nullptr);
    // The send panel's header shows the profile's namespace only, here none.
    click(within(row("orders"), "sb-send-btn"));
    EXPECT_EQ(text_of("sb-send-header"), "Send to orders ()");
}

TEST_F(QueuesSectionTest, PeekShowsTheMessagesGivesTheLocksBackAndLogs) {
    zolm::testing::FakeAz az(scenario());
    for (int i = 1; i <= 3; ++i)
        server_.add_dead_letter("orders", "{\"n\":" + std::to_string(i) + "}",
                                "Reason" + std::to_string(i), i == 1 ? "" : "boom");
    mount({"orders"});
    // The count shown in the row is independent of what the broker holds. It has to be above zero
    // here, or the row would have no peek button to click.
    h_.counts.set({{"orders", {0, 3}}});
    host().run_ready();

    // The first answer of the peek is held until the panel was seen peeking.
    server_.set_fault({.times = 1, .late = std::chrono::minutes(2)});
    click(within(row("orders"), "sb-peek-btn"));
    EXPECT_EQ(text_of("sb-peek-header"),
              "🔍 Dead-letter messages — orders (peek-lock, non-destructive)");
    EXPECT_EQ(text_of("sb-peek-loading"), "Peeking…");
    EXPECT_EQ(within(row("orders"), "sb-peek-btn")->attr("class"), "btn-icon sb-peek-btn active");
    server_.release_late_answers();
    host().settle();
    const auto rows = host().dom().by_class("sb-dl-row");
    ASSERT_EQ(rows.size(), 3u);
    // Nine characters cover "#1Reason1"; the rest of the row is left out because it holds further
    // columns.
    EXPECT_EQ(rows[0]->text_content().substr(0, 9), "#1Reason1");
    EXPECT_NE(rows[2]->text_content().find("⤴ 1▶"), std::string::npos);
    // The broker's enqueue time, an HTTP date more than a week old, shows as its day.
    EXPECT_EQ(within(rows[0], "sb-dl-when")->text_content(), "Dec 14");
    for (const auto& m : server_.dead_letters("orders"))
        EXPECT_TRUE(m.lock_token.empty());  // a clear or requeue right now sees all three

    const auto events = records::activity_snapshot();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].level, ActivityLevel::Info);
    EXPECT_EQ(events[0].action, "Peeked dead-letter messages");
    EXPECT_EQ(events[0].target, "queue:orders (3 msg)");

    // Rows expand on their own; the first has no error description, the second has one.
    click(rows[0]);
    // Looked up afresh, since the first click has changed the tree by opening a detail.
    click(host().dom().by_class("sb-dl-row")[1]);
    const auto details = host().dom().by_class("sb-dl-detail");
    ASSERT_EQ(details.size(), 2u);
    EXPECT_EQ(details[0]->text_content(), "BodyMessageId: msg-0001⎘{\"n\":1}");
    EXPECT_EQ(within(details[1], "sb-dl-error-block")->text_content(), "Error descriptionboom");
    click(within(details[0], "btn"));
    EXPECT_EQ(host().copied(), (std::vector<std::string>{"{\"n\":1}"}));
    EXPECT_EQ(host().dom().by_class("sb-dl-detail").size(), 2u);  // the copy kept it open

    // A second click closes the panel; the connection string is not read again next time.
    click(within(row("orders"), "sb-peek-btn"));
    EXPECT_EQ(one("sb-peek-panel"), nullptr);
    click(within(row("orders"), "sb-peek-btn"));
    host().settle();
    // The panel was opened, closed and opened again, which makes two peeks but a single key
    // lookup.
    EXPECT_EQ(az.argvs_starting({"servicebus", "namespace", "authorization-rule"}).size(), 1u);
}

TEST_F(QueuesSectionTest, ASupersededPeekNeverShowsItsMessagesUnderAnotherQueue) {
    zolm::testing::FakeAz az(scenario(300));
    server_.add_dead_letter("alpha", "alpha body");
    server_.add_dead_letter("beta", "beta body");
    mount({"alpha", "beta"});
    h_.counts.set({{"alpha", {0, 1}}, {"beta", {0, 1}}});
    host().run_ready();

    click(within(row("alpha"), "sb-peek-btn"));
    // Lets alpha's peek start and reach its delayed key lookup, so that the click on beta really
    // overtakes a running peek.
    host().run_ready();
    click(within(row("beta"), "sb-peek-btn"));  // alpha's peek is still looking up the key
    host().settle();
    EXPECT_EQ(text_of("sb-peek-header"),
              "🔍 Dead-letter messages — beta (peek-lock, non-destructive)");
    EXPECT_EQ(everything().find("alpha body"), std::string::npos);
    // Expanding the row brings its body into the page, which shows that the one listed message is
    // beta's.
    click(host().dom().by_class("sb-dl-row").at(0));
    EXPECT_NE(everything().find("beta body"), std::string::npos);
    EXPECT_EQ(h_.panels.peeking.peek(), false);

    // Closing the panel while a peek runs: nothing shows up afterwards.
    click(within(row("beta"), "sb-peek-btn"));
    // The click before this one closed the panel. This one opens it and starts a new peek, and the
    // next closes it while that peek is still waiting.
    click(within(row("beta"), "sb-peek-btn"));
    click(within(row("beta"), "sb-peek-btn"));
    host().settle();
    EXPECT_EQ(one("sb-peek-panel"), nullptr);
    // The signal is checked as well, because a closed panel would hide a late result that then
    // turned up on the next opening.
    EXPECT_TRUE(h_.panels.dl_messages.peek().empty());
}

TEST_F(QueuesSectionTest, APeekThatEndsAfterASuccessfulRunNeverShowsWhatTheRunRemoved) {
    zolm::testing::FakeAz az(scenario());
    server_.add_dead_letter("orders", "gone soon");
    mount({"orders"});
    h_.counts.set({{"orders", {0, 1}}});
    host().run_ready();
    // The peek reads the message and gives its lock back, but hears the answer to that only once
    // the clear confirmed meanwhile has removed the message and reported.
    server_.set_fault({.pass = 2, .times = 1, .late = std::chrono::minutes(2)});
    click(within(row("orders"), "sb-peek-btn"));
    // Runs the host in small steps until the condition holds or 60 seconds have passed. It takes
    // the place of settle here because the peek has to stay unfinished while the clear runs.
    const auto pump_until = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            host().run_ready();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Evaluated once more, so a condition that came true just at the deadline still counts,
        // and a timeout returns false to the ASSERT around the call.
        return done();
    };
    ASSERT_TRUE(pump_until([&] { return server_.requests().size() >= 3; }));
    ASSERT_EQ(server_.requests().size(), 3u);  // peek-lock, the empty answer, the unlock
    // The first button opens the dialog, the second confirms it. By now two requests have passed
    // and the third, the unlock, has its answer held back.
    click(button("Clear DLQ"));
    click(button("Clear all dead-letters"));
    // The answer may be released only after the clear has reported; otherwise the peek could
    // finish first and the order under test would not occur.
    ASSERT_TRUE(pump_until([&] {
        return everything().find("✅ Cleared 1 dead-letter message(s)") != std::string::npos;
    }));
    server_.release_late_answers();
    host().settle();

    EXPECT_TRUE(server_.dead_letters("orders").empty());
    EXPECT_TRUE(host().dom().by_class("sb-dl-row").empty());
    // Both lines together show that the late peek put no message back into the list and did not
    // wipe the outcome of the clear.
    EXPECT_EQ(zolm::testing::texts_of(host(), "sb-peek-loading"),
              (std::vector<std::string>{
                  "No messages visible right now. Some may be locked by other consumers.",
                  "✅ Cleared 1 dead-letter message(s)"}));
    EXPECT_FALSE(h_.panels.peeking.peek());
    // The peek's own entry is still logged: it did read the queue.
    const auto events = records::activity_snapshot();
    // Entries stand in order of completion, so the clear comes first and the peek, which finished
    // last, is at index 1.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].target, "queue:orders (1 msg)");
}

TEST_F(QueuesSectionTest, TheDialogCancelsWithoutACallLocksWhileRunningAndClosesOnSuccess) {
    zolm::testing::FakeAz az(scenario(300));
    for (int i = 0; i < 4; ++i)
        server_.add_active("orders", "active " + std::to_string(i));
    server_.add_dead_letter("orders", "dead");
    mount({"orders"});
    h_.counts.set({{"orders", {4, 1}}});
    host().run_ready();
    click(within(row("orders"), "sb-peek-btn"));
    host().settle();
    // Baseline for the two cancelled dialogs below: neither may add a request to the broker or
    // another key lookup.
    const auto requests_after_peek = server_.requests().size();

    click(button("Purge active"));
    EXPECT_EQ(text_of("modal-title"), "Purge active queue?");
    EXPECT_EQ(text_of("modal-body"),
              "Queue: ordersThis permanently deletes every currently-visible active message on "
              "this queue. It cannot be undone.");
    click(button("Cancel"));
    EXPECT_EQ(one("modal-backdrop"), nullptr);
    click(button("Purge active"));
    click(one("modal-backdrop"));
    EXPECT_EQ(one("modal-backdrop"), nullptr);
    host().settle();
    EXPECT_EQ(server_.requests().size(), requests_after_peek);
    EXPECT_EQ(az.argvs_starting({"servicebus", "namespace", "authorization-rule"}).size(), 1u);

    click(button("Purge active"));
    click(one("modal-card"));  // a click on the card does not reach the backdrop
    ASSERT_NE(one("modal-backdrop"), nullptr);
    // The purge's first answer is held until the dialog was seen running.
    server_.set_fault({.times = 1, .late = std::chrono::minutes(2)});
    // This is the button inside the dialog. Its label is longer than that of "Purge active", which
    // opened the dialog.
    click(button("Purge active queue"));
    DomNode* confirm = button("Running…");
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->attr("disabled").has_value());
    EXPECT_TRUE(button("Cancel")->attr("disabled").has_value());
    click(one("modal-backdrop"));
    EXPECT_NE(one("modal-backdrop"), nullptr);  // cannot be dismissed while it runs
    server_.release_late_answers();

    host().settle();
    EXPECT_EQ(one("modal-backdrop"), nullptr);
    std::vector<std::string> lines;
    for (auto* line : host().dom().by_class("sb-peek-loading"))
        lines.push_back(line->text_content());
    // A successful run empties the peeked list whatever it worked on. The empty-list line
    // therefore appears after a purge of active messages, although the dead letter is still on the
    // broker.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "No messages visible right now. Some may be locked by other consumers.",
                         "✅ Purged 4 active message(s)"}));
    EXPECT_TRUE(server_.active("orders").empty());
    EXPECT_EQ(server_.dead_letter_bodies("orders"), (std::vector<std::string>{"dead"}));
    EXPECT_EQ(row("orders")->children.at(1)->text_content(), "4");  // until the next check
    // One entry for the peek and one for the purge; the two cancelled dialogs left none.
    const auto events = records::activity_snapshot();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].action, "Purge active queue");
    EXPECT_EQ(events[1].target, "queue:orders — Purged 4 active message(s)");
}

TEST_F(QueuesSectionTest, MaintenanceOutcomesInThePanelAndTheLog) {
    struct Case {
        const char* button;
        const char* confirm;
        int dead;
        std::optional<SbFault> fault;
        bool ok;
        std::string line;  // the outcome line, after its mark
        std::vector<std::string> queue_after;
        std::size_t dead_after;
    };
    std::vector<std::string> three;
    for (int i = 1; i <= 3; ++i)
        three.push_back("m" + std::to_string(i));
    // In the failing case ten requests pass before the refused one. By then m1 to m3 have moved,
    // and the eleventh request is the send of the fourth message, so 10 - 3 = 7 stay
    // dead-lettered.
    const std::vector<Case> cases = {
        {"Clear DLQ",
         "Clear all dead-letters",
         0,
         std::nullopt,
         true,
         "Cleared 0 dead-letter message(s)",
         {},
         0},
        {"Clear DLQ",
         "Clear all dead-letters",
         6,
         std::nullopt,
         true,
         "Cleared 6 dead-letter message(s)",
         {},
         0},
        {"Requeue DLQ → main", "Requeue dead-letters to main queue", 3, std::nullopt, true,
         "Requeued 3 message(s) to the main queue", three, 0},
        // The fourth send refused: three moved, seven still dead-lettered.
        {"Requeue DLQ → main", "Requeue dead-letters to main queue", 10,
         SbFault{.status = 403, .body = "quota", .pass = 10, .times = 1}, false,
         "Resubmitting message 4 failed (SB returned 403 Forbidden: quota) after requeuing 3 "
         "message(s). It is still in the dead-letter queue. Fix the underlying issue before "
         "retrying.",
         three, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        records::clear_activity();
        // This case's own stand-in, named by the connection string the fake az hands out.
        ServiceBusServer server;
        auto keys = scenario();
        // Rule 1 is the key lookup, so this makes the section connect to the server of this case
        // instead of the fixture's.
        keys["rules"][1]["stdout"] = server.connection_string() + "\n";
        zolm::testing::FakeAz az(keys);
        // Has to happen before mount, because the harness reads the options through the address of
        // http_.
        http_ = server.client_options();
        for (int i = 1; i <= c.dead; ++i)
            server.add_dead_letter("orders", "m" + std::to_string(i));
        mount({"orders"});
        // Set to 1 in every case, even the one without dead letters, since the row needs a count
        // above zero to offer the peek button.
        h_.counts.set({{"orders", {0, 1}}});
        host().run_ready();
        click(within(row("orders"), "sb-peek-btn"));
        host().settle();
        if (c.fault) server.set_fault(*c.fault);  // its requests counted from the run on

        click(button(c.button));
        click(button(c.confirm));
        host().settle();
        EXPECT_EQ(server.active_bodies("orders"), c.queue_after);
        EXPECT_EQ(server.dead_letters("orders").size(), c.dead_after);
        const auto events = records::activity_snapshot();
        ASSERT_FALSE(events.empty());
        const auto& last = events.back();
        EXPECT_EQ(last.action, c.confirm);
        if (c.ok) {
            EXPECT_EQ(one("modal-backdrop"), nullptr);
            EXPECT_NE(everything().find("✅ " + c.line), std::string::npos);
            EXPECT_EQ(last.level, ActivityLevel::Info);
            // On success the outcome is joined to the target and the level is Info. On failure the
            // target is the bare queue and the reason goes into detail.
            EXPECT_EQ(last.target, "queue:orders — " + c.line);
        } else {
            // The dialog stays open, its buttons enabled again, the failure behind it.
            ASSERT_NE(one("modal-backdrop"), nullptr);
            EXPECT_FALSE(button(c.confirm)->attr("disabled").has_value());
            EXPECT_EQ(text_of("sb-peek-error"), "❌ " + c.line);
            EXPECT_EQ(last.level, ActivityLevel::Error);
            EXPECT_EQ(last.target, "queue:orders");
            EXPECT_EQ(last.detail, c.line);
        }
        EXPECT_EQ(everything().find("lost"), std::string::npos);
        // The host is a fixture member, while the server and the fake az belong to this pass of
        // the loop. Unmounting here keeps the tree from outliving them.
        host_.reset();
    }
}

TEST_F(QueuesSectionTest, ALookupFailureShowsInThePanelWithoutAnEntryOrAKey) {
    zolm::testing::FakeAz az(scenario(0, true));
    mount({"orders"});
    h_.counts.set({{"orders", {0, 1}}});
    host().run_ready();
    click(within(row("orders"), "sb-peek-btn"));
    host().settle();
    const std::string shown = text_of("sb-peek-error");
    EXPECT_TRUE(shown.starts_with("❌ Auth: ERROR: denied for ")) << shown;
    // The search leaves out the padding at the end of the key, so a key shown without it would be
    // caught too.
    EXPECT_EQ(shown.find("c2VjcmV0LWtleQ"), std::string::npos) << shown;
    click(button("Clear DLQ"));
    click(button("Clear all dead-letters"));
    host().settle();
    // The clear fails at the same lookup, and a failed run leaves its dialog open.
    EXPECT_NE(one("modal-backdrop"), nullptr);
    EXPECT_EQ(everything().find("c2VjcmV0LWtleQ"), std::string::npos);
    // Neither the failed peek nor the failed clear is logged. This differs from sending, where a
    // failed key lookup does make an entry.
    EXPECT_TRUE(records::activity_snapshot().empty());
    // Without a connection string nothing can be sent to the broker, so the failure has to end
    // both actions before their first request.
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(QueuesSectionTest, SendPanelComposesFromTemplatesAndSends) {
    const auto folder = dir_.path() / kTemplatesFolder;
    std::filesystem::create_directories(folder);
    zolm::testing::write_file(folder / "a.json",
                              R"j({"name":"Daily","queue":"orders","match":"(?P<day>\\d{8})",)j"
                              R"("body":{"file":"{{filename}}","day":"{{day|iso8601}}"}})");
    // The queue differs from "orders" just in its capital letter, so this template must not be
    // offered.
    zolm::testing::write_file(folder / "b.json",
                              R"({"name":"Other","queue":"Orders","match":"x","body":1})");
    zolm::testing::FakeAz az(scenario());
    mount({"orders"});
    host().settle();  // the templates are read in a blocking job
    click(within(row("orders"), "sb-send-btn"));
    EXPECT_EQ(text_of("sb-send-header"), "Send to orders (sb-orders)");
    // An untouched body is an empty JSON object, never an empty message.
    EXPECT_EQ(one("sb-send-body")->value, "{}");
    // Only the template of this queue, by exact name.
    const auto tpl = host().dom().by_class("sb-send-tpl");
    ASSERT_EQ(tpl.size(), 1u);
    EXPECT_EQ(tpl[0]->text_content(), "⚡ Daily");

    click(button("⚡ Daily"));
    EXPECT_EQ(text_of("sb-send-status"), "Enter a filename first");
    // The spaces around the name are part of the test: the composed body contains the name without
    // them.
    host().input(one("sb-send-tpl-input"), "  in/orders_20240115.csv ");
    click(button("⚡ Daily"));
    host().settle();  // composed in a blocking job
    EXPECT_EQ(text_of("sb-send-status"), "Composed from 'Daily' — review, then Send");
    // The eight digits 20240115 are captured as day and become the ISO date at midnight. The
    // template lists file first, but nlohmann::json keeps object keys sorted, so day comes first
    // here.
    const std::string body =
        "{\n  \"day\": \"2024-01-15T00:00:00.000Z\",\n  \"file\": \"in/orders_20240115.csv\"\n}";
    EXPECT_EQ(one("sb-send-body")->value, body);
    host().input(one("sb-send-tpl-input"), "no digits");
    click(button("⚡ Daily"));
    host().settle();
    // A name that does not match changes the status alone; the body composed before stays in the
    // editor.
    EXPECT_EQ(text_of("sb-send-status"), "❌ 'no digits' does not match template 'Daily'");
    EXPECT_EQ(one("sb-send-body")->value, body);

    // The send's answer is held until the form was seen sending.
    server_.set_fault({.times = 1, .late = std::chrono::minutes(2)});
    click(button("▶ Send"));
    EXPECT_EQ(text_of("sb-send-status"), "Sending…");
    EXPECT_TRUE(button("Sending…")->attr("disabled").has_value());
    server_.release_late_answers();
    host().settle();
    EXPECT_EQ(text_of("sb-send-status"), "✅ Message sent");
    // The broker receives the editor's text unchanged, line breaks and indentation included.
    EXPECT_EQ(server_.active_bodies("orders"), (std::vector<std::string>{body}));
    auto events = records::activity_snapshot();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].level, ActivityLevel::Ok);
    EXPECT_EQ(events[0].action, "Sent message");
    EXPECT_EQ(events[0].target, "queue:orders");

    // Cancel keeps the body; reopening clears the status line.
    click(button("Cancel"));
    EXPECT_EQ(one("sb-send-panel"), nullptr);
    click(within(row("orders"), "sb-send-btn"));
    EXPECT_EQ(one("sb-send-body")->value, body);
    EXPECT_EQ(one("sb-send-status"), nullptr);

    // A refused send: the status and an Error entry, the body kept for another try.
    server_.set_fault({.status = 500, .body = "broker down", .times = 1});
    click(button("▶ Send"));
    host().settle();
    EXPECT_EQ(text_of("sb-send-status"), "❌ SB returned 500 Internal Server Error: broker down");
    events = records::activity_snapshot();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].action, "Send message failed");
    EXPECT_EQ(events[1].detail, "SB returned 500 Internal Server Error: broker down");
    // Both sends, the accepted and the refused one, used the connection string from a single
    // lookup.
    EXPECT_EQ(az.argvs_starting({"servicebus", "namespace", "authorization-rule"}).size(), 1u);
}

TEST_F(QueuesSectionTest, SendLookupFailures) {
    struct Case {
        const char* name;
        nlohmann::json namespaces;  // the listing's answer; null: it fails
        bool keys_fail;
        std::string status_start;
        const char* entry;  // the activity entry's action, or none
    };
    const std::vector<Case> cases = {
        {"no namespace in the resource group", nlohmann::json::array(), false,
         "❌ No SB namespace found in this resource group", nullptr},
        {"the listing fails", nullptr, false, "❌ ", nullptr},
        {"the key lookup fails", nlohmann::json::array({{{"name", "sb-found"}}}), true,
         "❌ Auth: ERROR: denied for ", "Send message auth failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        records::clear_activity();
        auto s = scenario(0, c.keys_fail);
        // A null listing turns rule 0 into a failing command: its output is removed and an error
        // text with exit code 1 takes its place.
        if (c.namespaces.is_null()) {
            s["rules"][0].erase("stdout_json");
            s["rules"][0]["stderr"] = "ERROR: no access";
            s["rules"][0]["exit"] = 1;
        } else {
            s["rules"][0]["stdout_json"] = c.namespaces;
        }
        // It answers once the status shown while it looks was seen.
        s["rules"][0]["wait_for_state"] = {{"looking", "seen"}};
        zolm::testing::FakeAz az(s);
        // The empty namespace forces the section to look one up before it can ask for the key.
        mount({"orders"}, "");
        click(within(row("orders"), "sb-send-btn"));
        click(button("▶ Send"));
        host().run_ready();
        EXPECT_EQ(text_of("sb-send-status"), "Discovering SB namespace…");
        az.set_state({{"looking", "seen"}});
        host().settle();
        const std::string status = text_of("sb-send-status");
        EXPECT_TRUE(status.starts_with(c.status_start)) << status;
        EXPECT_EQ(status.find("c2VjcmV0LWtleQ"), std::string::npos) << status;
        // The send button is disabled while a send runs, so each failure has to reset this flag or
        // the form could not be used again.
        EXPECT_FALSE(h_.panels.sending.peek());
        const auto events = records::activity_snapshot();
        // A failed namespace search appears in the status line only, while a failed key lookup is
        // logged too, with the key kept out of the entry.
        if (c.entry) {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].action, c.entry);
            EXPECT_EQ(events[0].target, "queue:orders");
            EXPECT_EQ(events[0].detail.find("c2VjcmV0LWtleQ"), std::string::npos);
        } else {
            EXPECT_TRUE(events.empty());
        }
        EXPECT_TRUE(server_.requests().empty());
        // Unmounts before the fake az of this pass is destroyed, and leaves the next case to start
        // from a new mount.
        host_.reset();
    }
}

}  // namespace
}  // namespace zolm::features
