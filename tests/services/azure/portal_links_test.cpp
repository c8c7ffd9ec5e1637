/*
 * Checks how Azure portal links are built and how links are handed to the desktop. The builders
 * are compared with complete URLs. The opening tests share a fixture that puts its own opener in
 * place, which records the link and can be made to wait or fail. open_portal_link and
 * open_web_link return before that opener is done, so the tests poll for the outcome, while
 * open_url gives its result to the caller. The activity log and the opener are shared state, which
 * the fixture resets around its tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "records/activity_log.hpp"
#include "services/azure/portal_links.hpp"

namespace zolm::azure {
namespace {

using records::ActivityEvent;
using records::ActivityLevel;

// Site and queue links encode each name by itself, while function and workflow links encode the
// whole resource id, slashes included, as one segment. A name that is only ".." becomes %2E%2E,
// since a URL parser would take it as a step up; in "../../app#x" encoding the slashes is enough.
// The tenant does not appear in a workflow link that has a location, only in the site link used
// when there is none.
TEST(PortalLinks, Builders) {
    const struct {
        const char* what;
        std::string link;
        std::string expected;
    } cases[] = {
        {"site without tenant: '#' directly before 'resource'",
         portal_site_url("", "sub-1", "rg", "app"),
         "https://portal.azure.com/#resource/subscriptions/sub-1/resourceGroups/rg/providers/"
         "Microsoft.Web/sites/app"},
        {"site with tenant", portal_site_url("contoso.onmicrosoft.com", "sub-1", "rg", "app"),
         "https://portal.azure.com/#@contoso.onmicrosoft.com/resource/subscriptions/sub-1/"
         "resourceGroups/rg/providers/Microsoft.Web/sites/app"},
        {"names stay inside their segments",
         portal_site_url("t/../x", "sub?1", "rg(1)", "../../app#x"),
         "https://portal.azure.com/#@t%2F..%2Fx/resource/subscriptions/sub%3F1/resourceGroups/"
         "rg%281%29/providers/Microsoft.Web/sites/..%2F..%2Fapp%23x"},
        {"queue explorer", queue_portal_url("t", "sub-1", "rg", "sb-ns", "orders in"),
         "https://portal.azure.com/#@t/resource/subscriptions/sub-1/resourceGroups/rg/providers/"
         "Microsoft.ServiceBus/namespaces/sb-ns/queues/orders%20in/explorer"},
        {"queue without tenant", queue_portal_url("", "s", "rg", "ns", ".."),
         "https://portal.azure.com/#resource/subscriptions/s/resourceGroups/rg/providers/"
         "Microsoft.ServiceBus/namespaces/ns/queues/%2E%2E/explorer"},
        {"function invocations: the whole id encoded, upper-case hex",
         function_portal_url("sub-1", "rg", "func-app", "My Func"),
         "https://portal.azure.com/#view/WebsitesExtension/FunctionTabMenuBlade/~/invocations/"
         "resourceId/%2Fsubscriptions%2Fsub-1%2FresourceGroups%2Frg%2Fproviders%2FMicrosoft.Web"
         "%2Fsites%2Ffunc-app%2Ffunctions%2FMy%20Func"},
        {"workflow run history with a location",
         workflow_portal_url("t", "sub-1", "rg", "app", "order-flow", "westeurope"),
         "https://portal.azure.com/#view/Microsoft_Azure_EMA/WorkflowMenuBlade/~/runHistory/"
         "resourceId/%2Fsubscriptions%2Fsub-1%2FresourceGroups%2Frg%2Fproviders%2FMicrosoft.Web"
         "%2Fsites%2Fapp%2Fworkflows%2Forder-flow/location/westeurope/isReadOnly~/false/kind/"
         "Stateful"},
        {"location encoded too", workflow_portal_url("", "s", "rg", "app", "wf", "West Europe/x"),
         "https://portal.azure.com/#view/Microsoft_Azure_EMA/WorkflowMenuBlade/~/runHistory/"
         "resourceId/%2Fsubscriptions%2Fs%2FresourceGroups%2Frg%2Fproviders%2FMicrosoft.Web"
         "%2Fsites%2Fapp%2Fworkflows%2Fwf/location/West%20Europe%2Fx/isReadOnly~/false/kind/"
         "Stateful"},
        {"workflow with an empty location is the site link",
         workflow_portal_url("t", "sub-1", "rg", "app", "order-flow", ""),
         portal_site_url("t", "sub-1", "rg", "app")},
        {"workflow without a location is the site link",
         workflow_portal_url("", "sub-1", "rg", "app", "order-flow", std::nullopt),
         portal_site_url("", "sub-1", "rg", "app")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.link, c.expected) << c.what;
    }
}

// Records the links handed to the desktop instead of opening a browser.
class PortalOpen : public ::testing::Test {
  protected:
    void SetUp() override {
        // The log outlives a single test, and an entry left over from an earlier one would satisfy
        // events(1) too soon.
        records::clear_activity();
        set_link_opener([this](const std::string& url, std::string* error) {
            std::unique_lock lock(mutex_);
            // Recorded before the wait, so opened() already shows a link whose opener is still
            // held.
            opened_.push_back(url);
            // Waiting gives up the mutex, so the test thread can still call release() or opened().
            // The condition is tested first, so an opener that is not held goes straight on.
            released_.wait(lock, [this] { return !hold_; });
            if (!fail_with_.empty()) *error = fail_with_;
            return fail_with_.empty();
        });
    }
    void TearDown() override {
        // Comes first so that an opener still waiting, for instance after a failed assertion ended
        // the test early, is not left blocked. The lambda captures this fixture, so it must not
        // stay installed after it.
        release();
        set_link_opener(nullptr);
    }

    void hold() {
        std::lock_guard lock(mutex_);
        hold_ = true;
    }
    void release() {
        {
            // The inner scope drops the lock before the notification, so a woken opener can take
            // the mutex at once. All waiters are notified because several links may be held
            // together.
            std::lock_guard lock(mutex_);
            hold_ = false;
        }
        released_.notify_all();
    }
    void fail_with(std::string error) {
        std::lock_guard lock(mutex_);
        fail_with_ = std::move(error);
    }
    // Returns a copy made under the lock, as an opener on another thread may still be adding
    // links.
    std::vector<std::string> opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }

    // The entries logged so far, once there are at least `count` (or after a minute).
    static std::vector<ActivityEvent> events(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        auto snapshot = records::activity_snapshot();
        while (snapshot.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            snapshot = records::activity_snapshot();
        }
        // After a timeout this holds fewer entries than asked for, so callers assert the size
        // before they index into it.
        return snapshot;
    }

    // Guards the three plain fields below, which the test thread and the opener both use.
    std::mutex mutex_;
    std::condition_variable released_;
    bool hold_ = false;
    std::string fail_with_;
    std::vector<std::string> opened_;
};

TEST_F(PortalOpen, ReturnsAtOnceAndLogsTheOutcome) {
    const std::string link = portal_site_url("t", "s", "rg", "app");
    // Must come before the call. Otherwise the opener could finish and log its entry before the
    // check that the log is still empty.
    hold();
    open_portal_link(link);
    // The opener is still held, so the call came back without waiting for it.
    EXPECT_TRUE(records::activity_snapshot().empty());
    release();

    const auto logged = events(1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, ActivityLevel::Info);
    EXPECT_EQ(logged[0].action, "Opened Portal link");
    EXPECT_EQ(logged[0].target, link);
    EXPECT_EQ(logged[0].detail, "");
    EXPECT_EQ(opened(), std::vector<std::string>{link});
}

// The text that the opener puts in its error argument must arrive unchanged as the detail of the
// entry.
TEST_F(PortalOpen, FailureIsLoggedWithItsReason) {
    const std::string link = function_portal_url("s", "rg", "app", "fn");
    fail_with("No application is registered as handling this file");
    open_portal_link(link);
    const auto logged = events(1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, ActivityLevel::Error);
    EXPECT_EQ(logged[0].action, "Failed to open Portal link");
    EXPECT_EQ(logged[0].target, link);
    EXPECT_EQ(logged[0].detail, "No application is registered as handling this file");
}

TEST_F(PortalOpen, OnlyPortalLinksReachTheDesktop) {
    const std::string refusal =
        "Refused to open a link outside the Azure portal (https://portal.azure.com).";
    // The address must start with the portal's scheme and host followed by a slash, so a host that
    // merely begins with the same text is refused, and so is the bare address without a slash.
    // Spaces and line breaks are refused even behind a correct start.
    const std::string links[] = {
        "http://portal.azure.com/#resource",
        "https://portal.azure.com.evil.example/#resource",
        "https://portal.azure.com",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "https://portal.azure.com/#resource\n--new-window",
        "https://portal.azure.com/# spaced",
        "",
    };
    for (const auto& link : links) {
        auto opened_now = open_url(link);
        ASSERT_FALSE(opened_now.ok()) << link;
        EXPECT_EQ(opened_now.error(), refusal) << link;
    }
    // This call returns no result, so its refusal shows up only in the log. Finding exactly one
    // entry also shows that the refused open_url calls above logged nothing.
    open_portal_link("file:///etc/passwd");
    const auto logged = events(1);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].level, ActivityLevel::Error);
    EXPECT_EQ(logged[0].action, "Failed to open Portal link");
    EXPECT_EQ(logged[0].target, "file:///etc/passwd");
    EXPECT_EQ(logged[0].detail, refusal);
    EXPECT_TRUE(opened().empty());

    // There is no polling here: open_url has run the opener by the time it returns.
    EXPECT_TRUE(open_url("https://portal.azure.com/#home").ok());
    EXPECT_EQ(opened(), std::vector<std::string>{"https://portal.azure.com/#home"});
}

// A page's links (the download page, the install page) go through the same opener: any http or
// https address, and nothing else, without waiting for the browser and without an activity entry.
TEST_F(PortalOpen, PageLinksShareTheOpener) {
    for (const std::string refused : {"file:///etc/passwd", "javascript:alert(1)",
                                      "https://example.com/a b", "https://example.com/\n-x", ""}) {
        open_web_link(refused);
    }
    // The scheme is matched without regard to case, and the address is passed on as written.
    const std::string links[] = {"https://zolm-monitor.app/en/apps", "HTTP://learn.example/az"};
    // If open_web_link waited for the opener, the loop would never end, because the release comes
    // after it.
    hold();
    for (const auto& link : links)
        open_web_link(link);
    release();

    // These links leave no activity entry to wait for, so the test polls the recorded links
    // instead.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (opened().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    auto seen = opened();
    // The two links may arrive in either order. Sorting fixes it, with "HTTP" before "https"
    // because capitals come first in ASCII. The exact comparison also shows that none of the
    // refused links got through.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"HTTP://learn.example/az",
                                              "https://zolm-monitor.app/en/apps"}));
    EXPECT_TRUE(records::activity_snapshot().empty());
}

}  // namespace
}  // namespace zolm::azure
