// The main screen of a profile window against the fake az: discovery and its failures, the
// access-error panel, refresh with its confirmation, the health files, tabs that create their
// panel once and keep it through a new discovery, the top bar's derived texts, and which
// profile's activity file a window writes to.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/azure_shapes.hpp"
#include "../support/fake_az.hpp"
#include "records/activity_log.hpp"
#include "records/chain_health.hpp"
#include "records/chain_names.hpp"
#include "records/data_folders.hpp"
#include "screens/main_screen.hpp"
#include "screens/main_screen_state.hpp"
#include "services/azure/portal_links.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::screens {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nlohmann::json;
using records::AzConfig;
using testing::FakeAz;
using testing::read_file;
using testing::TempDir;
using testing::write_file;
using ui::testing::DomNode;
using ui::testing::TestHost;
using Argv = std::vector<std::string>;

// Drives the main screen against a fake `az` that answers from JSON rules, then checks the DOM,
// the recorded calls, the activity log and the files on disk. Builders turn one table of workflows
// into those rules, and a fixture redirects the data folders, mounts the screen and offers
// lookups; a first group of tests calls the text derivations directly, with no window. A window
// test installs its rules before it opens a window, because discovery starts at mount. To look at
// a passing state, a test sets a key to "held" before the action, inspects the screen, sets the
// key to "seen" and then settles.
constexpr const char* kSub = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
constexpr const char* kRg = "rg-integration";
constexpr const char* kTenant = "9b1c7e2a-4d3f-4a8b-b6e5-0c1d2e3f4a5b";
constexpr const char* kPrincipal = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Built from the same `kSub` and `kRg` that `profile()` puts into a config. If the two differed,
// the screen's calls would match no rule and end in the default error.
std::string site_url(const std::string& app) {
    return std::string("https://management.azure.com/subscriptions/") + kSub + "/resourceGroups/" +
           kRg + "/providers/Microsoft.Web/sites/" + app;
}
// Used both as a rule and as the key `calls()` counts by. That count compares whole argument lists
// with ==, so the position and spelling of each argument matter, including the API version inside
// the address.
Argv list_argv(const std::string& app) {
    return {"rest",
            "--method",
            "GET",
            "--url",
            site_url(app) +
                "/hostruntime/runtime/webhooks/workflow/api/management/workflows"
                "?api-version=2024-04-01",
            "--output",
            "json"};
}
// The definition of one workflow. This call spells its address option `--uri` where the listing
// uses `--url`; the two are not interchangeable here, because argument lists are compared
// literally.
Argv fetch_argv(const std::string& app, const std::string& workflow) {
    return {"rest",
            "--method",
            "GET",
            "--uri",
            site_url(app) + "/workflows/" + workflow + "?api-version=2023-12-01",
            "--output",
            "json"};
}
Argv settings_argv(const std::string& app) {
    return {"webapp",           "config", "appsettings", "list", "--subscription", kSub,
            "--resource-group", kRg,      "--name",      app,    "--output",       "json"};
}
// Asks for plain text output, unlike the settings call above it. One test counts these calls to
// prove that the region is looked up once per mount.
Argv location_argv(const std::string& app) {
    return {"webapp", "show", "--subscription", kSub,       "--resource-group", kRg,
            "--name", app,    "--query",        "location", "--output",         "tsv"};
}
// The short `-o` is part of the match: writing `--output` here would describe a different argument
// list, and both the rule and the call counts would miss.
Argv identity_argv(const std::string& app) {
    return {"webapp", "identity", "show", "--subscription", kSub,          "--resource-group",
            kRg,      "--name",   app,    "--query",        "principalId", "-o",
            "tsv"};
}
// A constant rather than a function of the app, because the listing covers the whole resource
// group. Two apps of one group therefore share this rule and its count.
const Argv kNamespaces = {"servicebus", "namespace",        "list", "--subscription",
                          kSub,         "--resource-group", kRg,    "--output",
                          "json"};

// --- a deployed site: two chains (3 and 2 steps) and four workflows outside them ---

json definition(json triggers, json actions = json::object()) {
    // nlohmann reads braces as an object when each element is a pair starting with a string, which
    // is why the nesting is doubled. The default for `actions` is an explicit empty object, so a
    // workflow without actions still has that member.
    return {{"definition", {{"triggers", std::move(triggers)}, {"actions", std::move(actions)}}}};
}
json http() {
    // The trigger states no method. The banner test nevertheless expects "http:POST" for it, so
    // that text is derived from the trigger's type and kind.
    return {{"manual", {{"type", "Request"}, {"kind", "Http"}}}};
}
json recurrence() {
    return {{"Recurrence", {{"type", "Recurrence"}, {"recurrence", {{"frequency", "Day"}}}}}};
}
// The receiving half of a link. The queue appears in the trigger's name and in `queueName`; a
// workflow whose `sends()` names the same queue becomes the step before this one.
json reads(const std::string& queue) {
    return {{"When_messages_are_available_in_" + queue + "_(peek-lock)",
             {{"type", "ServiceProvider"},
              {"inputs",
               {{"parameters", {{"queueName", queue}}},
                {"serviceProviderConfiguration", {{"operationId", "peekLockQueueMessages"}}}}}}}};
}
// The sending half of a link. Here the queue stands under `entityName`, not `queueName`, and the
// action's own name is the same for each sender, so the parameter is what tells queues apart.
json sends(const std::string& queue) {
    return {{"Send_message",
             {{"type", "ServiceProvider"},
              {"inputs",
               {{"parameters", {{"entityName", queue}}},
                {"serviceProviderConfiguration", {{"operationId", "sendMessage"}}}}}}}};
}

// One workflow as two different calls report it: the listing gives `trigger_names`, the fetch
// gives `definition`. Nothing derives one from the other, so a change to a trigger has to be made
// in both.
struct Deployed {
    std::string name;
    std::vector<std::string> trigger_names;
    json definition;
};

// The queues join these into orders-intake → "orders" → orders-process → "done" → orders-archive,
// and billing-start → "bills" → billing-ledger. That is 3 + 2 = 5 linked workflows of 9, leaving 4
// unlinked; the counts and the banner rows expected further down follow from this table and change
// with it.
const std::vector<Deployed> kSite = {
    {"orders-intake", {"manual"}, definition(http(), sends("orders"))},
    {"orders-process",
     {"When_messages_are_available_in_orders_(peek-lock)"},
     definition(reads("orders"), sends("done"))},
    {"orders-archive",
     {"When_messages_are_available_in_done_(peek-lock)"},
     definition(reads("done"))},
    {"billing-start", {"manual"}, definition(http(), sends("bills"))},
    {"billing-ledger",
     {"When_messages_are_available_in_bills_(peek-lock)"},
     definition(reads("bills"))},
    {"nightly-report", {"Recurrence"}, definition(recurrence())},
    {"status-hook", {"manual"}, definition(http())},
    {"ping", {"manual"}, definition(http())},
    {"idle", {}, definition(json::object())},
};

// Builds a rule for one complete argument list. Rules for a family of calls use "prefix" instead
// and are written out where they are needed.
json answer_json(Argv argv, json out) {
    return {{"argv", std::move(argv)}, {"stdout_json", std::move(out)}};
}

// The site's discovery calls: its listing, settings and definitions.
std::vector<json> site_rules(const std::string& app, const std::vector<Deployed>& workflows) {
    std::vector<json> list;
    json listing = json::array();
    for (const auto& w : workflows) {
        json triggers = json::object();
        // Trigger bodies stay empty because the listing carries names only; the details come from
        // the fetched definition. A workflow without triggers, such as "idle", gets an empty
        // object and not a missing member.
        for (const auto& t : w.trigger_names)
            triggers[t] = json::object();
        listing.push_back({{"name", w.name}, {"triggers", triggers}});
    }
    // Must stay the first rule pushed: `listing_rule()` takes the front of this list to build the
    // answer that is held back.
    list.push_back(answer_json(list_argv(app), {{"value", listing}}));
    // An app without settings: the call succeeds with an empty array, so discovery has no setting
    // values to resolve and the queue names in the definitions stand as written.
    list.push_back(answer_json(settings_argv(app), json::array()));
    for (const auto& w : workflows) {
        // The definition sits under properties → files → "workflow.json", one rule per workflow.
        // Fetches are thus countable one by one, which the refresh test uses to prove that the
        // stored result was dropped.
        list.push_back(
            answer_json(fetch_argv(app, w.name),
                        {{"properties", {{"files", {{"workflow.json", w.definition}}}}}}));
    }
    return list;
}

// The lookups made at mount: the region, the namespaces, Event Grid and the identity, the
// first and last from the Logic App's site as Azure returns it (without an identity when
// `principal` is empty).
std::vector<json> lookup_rules(const std::string& app, const std::string& principal) {
    // Both optionals must have one type for the conditional to compile, hence the explicit
    // wrapping of `principal`. An empty string becomes "no identity" and not an identity with an
    // empty id.
    auto site = testing::function_app_site(
        app, "Running", principal.empty() ? std::nullopt : std::optional(principal), kSub, kRg);
    // Replaces the kind the function app helper set, so that the site describes a Logic App.
    site["kind"] = "functionapp,workflowapp";
    // The order of these four is relied on: the requeue test takes element 1, the namespace
    // listing, to hold it back. A rule inserted before it would make that test hold a different
    // call.
    return {
        answer_json(location_argv(app), site),
        answer_json(kNamespaces, json::array({{{"name", "sb-first"}}, {{"name", "sb-second"}}})),
        {{"prefix", Argv{"eventgrid"}}, {"stdout", "[]"}},
        answer_json(identity_argv(app), site["identity"]),
    };
}

// Joins the two rule lists in order and adds a default that fails with exit code 2. A call no rule
// foresees therefore shows up as an error instead of passing with an empty answer.
json scenario(std::vector<json> first, const std::vector<json>& second = {}) {
    first.insert(first.end(), second.begin(), second.end());
    json all = testing::rules(std::move(first));
    all["default"] = {{"stderr", "ERROR: unexpected call"}, {"exit", 2}};
    return all;
}

// The full set for a working mount: listing, settings, nine definitions and the four lookups.
// Passing an empty `principal` gives the same site without a managed identity.
json healthy_site(const std::string& app, const std::string& principal = kPrincipal) {
    return scenario(site_rules(app, kSite), lookup_rules(app, principal));
}

// `all` with a copy of `rule` in front, answering only while the state's `key` is "held", and
// then only once the test sets it to "seen": the state that answer ends stays on screen until the
// test has looked at it.
json holding(json all, json rule, const std::string& key) {
    // While the key has another value, or none, this copy does not apply and the ordinary rule in
    // `all` answers. A scenario can therefore carry a hold from the start that takes effect much
    // later.
    rule["when_state"] = {{key, "held"}};
    rule["wait_for_state"] = {{key, "seen"}};
    // Goes to the front so that it is considered before the rule it copies. Calls can be nested to
    // hold several answers, each under its own key.
    all["rules"].insert(all["rules"].begin(), std::move(rule));
    return all;
}
// The site's listing, the first call of every discovery.
json listing_rule(const std::string& app) {
    return site_rules(app, kSite).front();
}

// The listing fails with `error`; the lookups answer.
json failing_site(const std::string& app, const std::string& error) {
    // Contains no rules for settings or definitions, so discovery has nothing to continue with
    // after the listing fails. The lookups still succeed, which keeps their errors out of the
    // picture.
    return scenario({testing::failure(list_argv(app), error)}, lookup_rules(app, kPrincipal));
}

// The default label "Orders" contains no environment word, so the badge takes its neutral class; a
// test that wants the badge derived from the group or app name passes an empty label.
// `sb_namespace` stays unset, which makes the screen list the group's namespaces.
AzConfig profile(std::string app, std::string label = "Orders", std::string tenant = "") {
    AzConfig p;
    p.subscription = kSub;
    p.resource_group = kRg;
    p.app_name = std::move(app);
    p.tenant = std::move(tenant);
    p.label = std::move(label);
    return p;
}

// --- the window root's side of the screen ---

struct RootProbe {
    // Handles to the signals the harness creates, copied out while it renders, so a test can read
    // what the screen wrote into them. Before the first render they are not connected to a window.
    ui::Signal<bool> light_theme;
    ui::Signal<bool> theme_user_set;
    int backs = 0;
};
// A plain pointer because `Harness` receives nothing but its props. It has to point to a live
// probe whenever a harness renders, so the fixture sets it before a window opens and clears it
// after the windows are gone.
RootProbe* g_probe = nullptr;

struct HarnessProps {
    AzConfig config;
    bool operator==(const HarnessProps&) const = default;
};

// Stands in for the window root: it owns the theme signals and the back callback and hands them to
// the screen. The probe is overwritten on each render, so with two windows open it holds the
// signals of the one rendered last.
ui::Node Harness(const HarnessProps& props) {
    auto light = ui::use_signal(false);
    auto user_set = ui::use_signal(false);
    auto on_back = ui::use_callback<>([] { ++g_probe->backs; });
    g_probe->light_theme = light;
    g_probe->theme_user_set = user_set;
    return ui::component(MainScreen, MainScreenProps{props.config, light, user_set, on_back},
                         "MainScreen");
}

std::string text_of(DomNode* node) {
    return node ? node->text_content() : "<none>";
}

// Gives each test its own data folders, activity log, link recorder and windows. The fake `az` is
// the test's to install with `emplace`, because its rules differ from test to test and must be in
// place before `open()`.
class MainScreenTest : public ::testing::Test {
  protected:
    MainScreenTest() {
        for (const char* name : {"HOME", "ZOLM_MONITOR_HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept apart from one that is set but empty, so the destructor
            // can remove the first and restore the second exactly.
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", (roots.path() / "home").c_str(), 1);
        ::setenv("ZOLM_MONITOR_HOME", (roots.path() / "chains").c_str(), 1);
        // From here on a harness may render. The log is cleared next because it belongs to the
        // process and would still hold the entries of the test before.
        g_probe = &probe;
        records::clear_activity();
        // Replaces the opening of a browser: the address is recorded and success reported. The
        // lock is there because the opener need not run on the test's own thread.
        azure::set_link_opener([this](const std::string& url, std::string*) {
            std::lock_guard lock(links_mutex);
            links.push_back(url);
            return true;
        });
    }
    // The order matters. Windows go first, since their components use the probe and the opener;
    // the pending log writes are then flushed while the variables still point to the temporary
    // folders. Only afterwards are the opener, the probe and the environment reset.
    ~MainScreenTest() override {
        hosts.clear();
        records::flush_activity_writes();
        azure::set_link_opener({});
        g_probe = nullptr;
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

    // Mounts a window and, by default, waits until its work is done. Pass false when an answer is
    // being held, to see the screen before that answer arrives. The returned reference stays valid
    // when further windows open, because the vector stores pointers and not the hosts themselves.
    TestHost& open(const AzConfig& config, bool settle = true) {
        hosts.push_back(std::make_unique<TestHost>(
            [config] { return ui::component(Harness, HarnessProps{config}, "Harness"); }));
        if (settle) hosts.back()->settle();
        return *hosts.back();
    }
    // The helpers without a host argument look at this first window. With two windows open, the
    // second has to be passed or queried directly.
    TestHost& host() { return *hosts.front(); }

    DomNode* button(std::string_view label, TestHost* h = nullptr) {
        return (h ? *h : host()).dom().by_text("button", label);
    }
    // The assertion leaves this helper only, not the test that called it: a missing button is
    // reported and the test goes on without the click.
    void click(std::string_view label, TestHost* h = nullptr) {
        DomNode* node = button(label, h);
        ASSERT_NE(node, nullptr) << "no button " << label;
        (h ? *h : host()).click(node);
    }
    DomNode* first(std::string_view cls) {
        auto all = host().dom().by_class(cls);
        return all.empty() ? nullptr : all.front();
    }
    // The first element matching `match` in what covers the tab stack (the panels under it have
    // error boxes of their own).
    DomNode* in_status(const std::function<bool(const DomNode&)>& match) {
        // Depth first, parent before children, so an outer match wins over one nested in it. The
        // lambda is stored in a `std::function` because it has to call itself by name.
        std::function<DomNode*(DomNode*)> walk = [&](DomNode* n) -> DomNode* {
            if (match(*n)) return n;
            for (DomNode* c : n->children)
                if (DomNode* found = walk(c)) return found;
            return nullptr;
        };
        // Null means either that nothing covers the tab stack or that the cover holds no match.
        // Tests that need to tell these apart look for "main-area-status" as well.
        DomNode* status = first("main-area-status");
        return status ? walk(status) : nullptr;
    }
    // The open dialog's primary button (the Home tab behind it has primary buttons of its own).
    DomNode* dialog_primary() {
        // Climbs from each candidate towards the root and accepts the first that has the backdrop
        // above it. With two dialogs open this is the first in document order, which need not be
        // the one wanted.
        for (DomNode* candidate : host().dom().by_class("btn-primary")) {
            for (const DomNode* up = candidate; up; up = up->parent)
                if (up->has_class("modal-backdrop")) return candidate;
        }
        return nullptr;
    }
    // Activity entries other than the Home tab's background poll, which logs on its own schedule.
    static std::size_t screen_entries() {
        // A count to compare before and after an action: if it is unchanged, the action wrote no
        // entry of any name.
        std::size_t n = 0;
        for (const auto& event : records::activity_snapshot())
            n += event.action.starts_with("Home poll") ? 0 : 1;
        return n;
    }
    // Matches the whole action text and returns copies in log order, so the result stays usable
    // while the log grows. An empty vector is how tests see that something has not happened yet.
    std::vector<records::ActivityEvent> activity(std::string_view action) {
        std::vector<records::ActivityEvent> out;
        for (auto& event : records::activity_snapshot()) {
            if (event.action == action) out.push_back(event);
        }
        return out;
    }
    // Counts exact repetitions, extra arguments included in the comparison. It tells "fetched
    // again" from "answered from the stored result".
    std::size_t calls(const Argv& argv) {
        std::size_t n = 0;
        for (const auto& call : az->argvs())
            n += call == argv;
        return n;
    }
    std::vector<Argv> calls_starting(const Argv& prefix) { return az->argvs_starting(prefix); }
    // `az login` is started, not waited for: its call reaches the log a moment later.
    std::vector<Argv> login_calls(std::size_t expected) {
        // Waits for `expected` calls to appear, so a plain count taken right after the click,
        // which could still be zero, is avoided.
        return az->wait_for_argvs_starting({"login"}, expected);
    }
    // Subscription, group and app name decide the folder; label and tenant do not take part. Two
    // profiles that differ in those alone would share one activity file.
    static std::string folder_of(const AzConfig& config) {
        return records::profile_data_dir(config.subscription, config.resource_group,
                                         config.app_name);
    }
    // The actions in a profile's activity file, in file order.
    static std::vector<std::string> file_actions(const AzConfig& config) {
        // The file is written behind the log's back, so pending writes are flushed before reading.
        // Without this the newest entries could be absent.
        records::flush_activity_writes();
        std::vector<std::string> out;
        for (const auto& event : records::parse_activity_lines(
                 read_file(fs::path(folder_of(config)) / "activity.jsonl"))) {
            // The Home tab's background poll logs on its own schedule; these tests follow the
            // screen's own entries.
            if (event.action.starts_with("Home poll")) continue;
            out.push_back(event.action);
        }
        return out;
    }
    // The pane of the stack that shows `tab` (children in tab order).
    DomNode* pane(std::size_t index) {
        // An index past the last pane, or a screen without a stack, gives null. Callers that use
        // the result at once rely on the stack being mounted.
        DomNode* stack = first("view-stack");
        return stack && index < stack->children.size() ? stack->children[index] : nullptr;
    }

    // Declared first and so destroyed last: the fake, the probe and the windows are gone before
    // the folders they use.
    testing::TempDataRoots roots;
    std::optional<FakeAz> az;
    RootProbe probe;
    // Guards `links` between the opener and the test that reads it.
    std::mutex links_mutex;
    std::vector<std::string> links;
    std::vector<std::unique_ptr<TestHost>> hosts;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// --- pure derivations of the render ---

TEST(MainScreenTexts, EnvironmentBadge) {
    struct Case {
        std::string label, resource_group, app;
        std::optional<EnvironmentBadge> badge;
    };
    // Expectations worth noting: matching ignores case ("rg-DEV-test", "la-Test"), finds a word
    // inside a longer one ("la-preprod" gives PROD), and looks at the group as well as the app. A
    // given label is shown as it is, and its own words choose the colour, so "Orders" stays
    // neutral even in "rg-prod".
    const std::vector<Case> cases = {
        {"Production EU", "rg", "app",
         EnvironmentBadge{"Production EU", "env-badge env-badge-prod"}},
        {"", "rg-staging", "app", EnvironmentBadge{"STG", "env-badge env-badge-stg"}},
        {"", "rg-stg", "la", EnvironmentBadge{"STG", "env-badge env-badge-stg"}},
        {"", "rg-DEV-test", "la",
         EnvironmentBadge{"DEV", "env-badge env-badge-dev"}},  // first row wins
        {"", "rg", "la-preprod", EnvironmentBadge{"PROD", "env-badge env-badge-prod"}},
        {"", "rg-uat", "la", EnvironmentBadge{"UAT", "env-badge env-badge-uat"}},
        {"", "rg", "la-Test", EnvironmentBadge{"UAT", "env-badge env-badge-uat"}},
        {"Orders", "rg-prod", "app", EnvironmentBadge{"Orders", "env-badge"}},  // label decides
        {"", "rg-orders", "la-orders", std::nullopt},
    };
    for (const auto& c : cases) {
        AzConfig config;
        config.label = c.label;
        config.resource_group = c.resource_group;
        config.app_name = c.app;
        EXPECT_EQ(environment_badge(config), c.badge) << c.label << "|" << c.resource_group;
    }
}

TEST(MainScreenTexts, FreshnessDotThresholds) {
    // A fixed clock keeps the ages exact, which the limits below depend on.
    const std::int64_t now = 1'800'000'000;
    struct Case {
        std::int64_t age;
        FreshnessDot dot;
    };
    // The pairs 299/300 and 3599/3600 sit on either side of the two limits, and the limit itself
    // belongs to the older class. Minutes and hours are whole: 3599 / 60 gives 59m and 7300 / 3600
    // gives 2h.
    const std::vector<Case> cases = {
        {0, {"freshness-dot freshness-fresh", "KPIs fresh (0s ago)"}},
        {299, {"freshness-dot freshness-fresh", "KPIs fresh (299s ago)"}},
        {300, {"freshness-dot freshness-stale", "KPIs stale — last check 5m ago"}},
        {3599, {"freshness-dot freshness-stale", "KPIs stale — last check 59m ago"}},
        {3600, {"freshness-dot freshness-old", "KPIs very stale — last check 1h ago"}},
        {7300, {"freshness-dot freshness-old", "KPIs very stale — last check 2h ago"}},
        {-50, {"freshness-dot freshness-fresh", "KPIs fresh (0s ago)"}},  // a check "in the future"
    };
    for (const auto& c : cases) {
        // The newest check decides; an older one beside it changes nothing.
        const LastCheckedMap checked{{"a", static_cast<std::uint64_t>(now - c.age)},
                                     {"b", static_cast<std::uint64_t>(now - c.age - 9000)}};
        EXPECT_EQ(freshness_dot(checked, now), c.dot) << c.age;
    }
    // No check at all is a state of its own, not an infinitely old one.
    EXPECT_EQ(freshness_dot({}, now),
              (FreshnessDot{"freshness-dot freshness-none", "No KPIs collected yet"}));
    // A clock before the epoch: the check at 100 lies after -5, so the age counts as zero.
    // Treating -5 as unsigned would make it a huge number and the dot very old.
    EXPECT_EQ(freshness_dot({{"a", 100}}, -5).cls, "freshness-dot freshness-fresh");
}

TEST(MainScreenTexts, ShortPrincipalIdAndChainLookups) {
    // Exactly eight characters stay whole; the ellipsis appears from the ninth on.
    EXPECT_EQ(short_principal_id("12345678"), "12345678");
    EXPECT_EQ(short_principal_id(kPrincipal), "0f8fad5b…");
    // Each é takes two bytes in UTF-8. Eight of them are kept, so the cut counts characters; a cut
    // after eight bytes would leave four.
    EXPECT_EQ(short_principal_id("ééééééééé"), "éééééééé…");

    // Two chains share the label "a" and two contain the step "b", to show what happens with
    // repeats. The names come chain by chain with repeats kept, so "b" appears twice; "p" stands
    // outside the third chain's steps and is left out.
    const ChainList chains = {{"a", {{"a", "", ""}, {"b", "queue:q", ""}, {"c", "queue:r", ""}}},
                              {"d", {{"d", "", ""}, {"b", "queue:s", ""}}},
                              {"a", {{"x", "", ""}}, {}, {"p"}}};
    EXPECT_EQ(collect_chain_workflow_names(chains),
              (std::vector<std::string>{"a", "b", "c", "d", "b", "x"}));
    EXPECT_TRUE(collect_chain_workflow_names({}).empty());
    // Two chains of one label: the first.
    EXPECT_EQ(find_selected_chain(chains, "a"), chains[0]);
    // A selection that no longer exists and no selection at all both give nothing, with no
    // fallback to the first chain.
    EXPECT_EQ(find_selected_chain(chains, "zz"), std::nullopt);
    EXPECT_EQ(find_selected_chain(chains, std::nullopt), std::nullopt);

    // Names from the profile are single segments of the portal address.
    AzConfig odd = profile("a/b#c", "");
    // Together with the app name this covers a space, a slash and a hash, expected as %20, %2F and
    // %23. Left as they are, the slash would split the app name into two segments of the path.
    odd.resource_group = "rg 1";
    EXPECT_EQ(iam_portal_url(odd),
              std::string("https://portal.azure.com/#resource/subscriptions/") + kSub +
                  "/resourceGroups/rg%201/providers/Microsoft.Web/sites/a%2Fb%23c/users");
    // With a tenant the address gains "@" and the tenant ahead of "/resource"; without one, that
    // part is absent, not empty.
    odd.tenant = kTenant;
    EXPECT_TRUE(iam_portal_url(odd).starts_with(std::string("https://portal.azure.com/#@") +
                                                kTenant + "/resource/subscriptions/"));
}

// --- discovery ---

TEST_F(MainScreenTest, DiscoveryFillsTheChainsViewAndLogsItsCounts) {
    // Every call the check makes goes unanswered by the site's rules.
    const json site = healthy_site("la-orders");
    // The inner hold delays the listing and the outer one the default error answer, each under its
    // own key. The loading state and the running check can thus be looked at one after the other.
    az.emplace(
        holding(holding(site, listing_rule("la-orders"), "discovery"), site["default"], "check"));
    // Has to come before the window opens: the first discovery starts at mount and would otherwise
    // be answered at once.
    az->set_state({{"discovery", "held"}});
    // Opened without settling, because the discovery cannot finish until the test releases the
    // listing.
    TestHost& h = open(profile("la-orders"), false);
    // Before the first discovery ends: the loading text, and no discovery can be started.
    EXPECT_NE(h.dom().by_text("p", "Fetching workflow definitions from Azure..."), nullptr);
    EXPECT_TRUE(button("Recomputing…")->attr("disabled"));
    EXPECT_TRUE(button("Refreshing…")->attr("disabled"));
    EXPECT_TRUE(button("⚡ Check all")->attr("disabled"));
    az->set_state({{"discovery", "seen"}});
    h.settle();

    const auto found = activity("Discovered chains");
    ASSERT_EQ(found.size(), 1u);
    // 3 + 2 linked workflows make 5, and the 9 deployed minus these leave 4.
    EXPECT_EQ(found[0].target, "2 chain(s), 5 workflow(s), 4 unlinked");
    EXPECT_EQ(found[0].level, records::ActivityLevel::Info);
    EXPECT_EQ(h.dom().by_text("p", "Fetching workflow definitions from Azure..."), nullptr);
    EXPECT_FALSE(button("Recompute links")->attr("disabled"));
    EXPECT_FALSE(button("Refresh")->attr("disabled"));
    EXPECT_FALSE(button("⚡ Check all")->attr("disabled"));
    // The first chain is selected at once.
    EXPECT_EQ(h.dom().by_text("p", "Select a chain to see its details"), nullptr);

    // The banner of workflows outside every chain, folded, then unfolded.
    DomNode* toggle = first("unlinked-banner-toggle");
    ASSERT_NE(toggle, nullptr);
    // The text of the toggle is the icon, the message and the caret run together. The caret is
    // what changes when the list unfolds.
    EXPECT_EQ(text_of(toggle), "⚠4 unlinked workflow(s) — deployed but no detected chain link▸");
    EXPECT_EQ(first("unlinked-banner-list"), nullptr);
    h.click(toggle);
    std::vector<std::string> rows;
    for (DomNode* row : h.dom().by_class("unlinked-banner-row"))
        rows.push_back(row->children[0]->text_content() + "|" + row->children[1]->text_content());
    // Sorted by name, not in the order of the site's listing. The second column is derived from
    // the trigger: type and frequency give "recurrence:Day", and a workflow without triggers gets
    // a text of its own.
    EXPECT_EQ(rows,
              (std::vector<std::string>{"idle|no trigger info", "nightly-report|recurrence:Day",
                                        "ping|http:POST", "status-hook|http:POST"}));
    EXPECT_EQ(text_of(first("unlinked-banner-caret")), "▾");

    // "⚡ Check all" counts the chains of the sweep while it runs.
    az->set_state({{"check", "held"}});
    click("⚡ Check all");
    // The label counts finished chains against the two found. It reads 0 because the check's first
    // answers are still held.
    DomNode* checking = button("Checking 0/2…");
    ASSERT_NE(checking, nullptr);
    EXPECT_TRUE(checking->attr("disabled"));
    az->set_state({{"check", "seen"}});
    h.settle();
    EXPECT_NE(button("⚡ Check all"), nullptr);

    // The profile names no namespace: the first of the group's is taken; the lookups ran once.
    EXPECT_EQ(calls(kNamespaces), 1u);
    EXPECT_EQ(calls(location_argv("la-orders")), 1u);
    EXPECT_EQ(calls(identity_argv("la-orders")), 1u);
}

TEST_F(MainScreenTest, EmptySiteGivesEmptyListsAndNoCheck) {
    // A stored result of two empty lists is a discovery that found nothing, without any call.
    const fs::path cache = roots.path() / "chains" / (std::string(kSub) + "_la-empty");
    // Written before the window opens, into the folder named from the subscription and the app
    // below the directory that ZOLM_MONITOR_HOME points to. Both files are present: one for the
    // chains, one for the unlinked workflows.
    write_file(cache / "_chains.json", "[]");
    write_file(cache / "_unlinked.json", "[]");
    // No rule for the listing: if the stored result were ignored, discovery would meet the default
    // error and the log would show a failure instead of "Discovered chains".
    az.emplace(scenario({}, lookup_rules("la-empty", "")));
    AzConfig config = profile("la-empty");
    config.sb_namespace = "sb-own";
    TestHost& h = open(config);

    const auto found = activity("Discovered chains");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].target, "0 chain(s), 0 workflow(s), 0 unlinked");
    EXPECT_EQ(first("unlinked-banner"), nullptr);
    EXPECT_NE(h.dom().by_text("p", "Select a chain to see its details"), nullptr);
    EXPECT_TRUE(button("⚡ Check all")->attr("disabled"));
    // The profile's own namespace: the group's are never listed.
    EXPECT_EQ(calls(kNamespaces), 0u);
    // An identity without a principal id: no button, and no second lookup.
    EXPECT_EQ(h.dom().find([](const DomNode& n) {
        return n.tag == "button" && n.text_content().starts_with("🆔");
    }),
              nullptr);
    // Moves the host's clock far enough for a timed retry to come due. The count staying at one
    // shows that an answer without an id is accepted as final.
    h.advance(3min);
    EXPECT_EQ(calls(identity_argv("la-empty")), 1u);
}

TEST_F(MainScreenTest, PlainFailureShowsTheTextAndRecomputeRecovers) {
    const std::string error = "ERROR: (ResourceNotFound) The Resource 'la-orders' was not found.";
    az.emplace(failing_site("la-orders", error));
    TestHost& h = open(profile("la-orders"));

    const auto failed = activity("Chain discovery failed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, records::ActivityLevel::Error);
    EXPECT_EQ(failed[0].target, "");
    // The logged detail may wrap the tool's message in further text, so the error is searched for
    // within it. The screen must then show that same detail word for word.
    const std::string shown = failed[0].detail;
    EXPECT_NE(shown.find(error), std::string::npos);
    DomNode* box = in_status([](const DomNode& n) { return n.has_class("az-error"); });
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text_content(), shown);
    // Neither an expired session nor a missing role: no buttons; the text covers the tab stack.
    EXPECT_EQ(button("Dismiss"), nullptr);
    ASSERT_NE(first("main-area-status"), nullptr);
    // The stack stays mounted beneath the message, so the panels in it keep their state through a
    // failure.
    EXPECT_NE(first("view-stack"), nullptr);

    // Swaps the rules under the mounted window, as if the site had come back. The key is set
    // before the click so that the cleared error and the loading text can be seen.
    az->set_scenario(holding(healthy_site("la-orders"), listing_rule("la-orders"), "recompute"));
    az->set_state({{"recompute", "held"}});
    click("Recompute links");
    // Cleared by the click itself.
    EXPECT_EQ(in_status([](const DomNode& n) { return n.has_class("az-error"); }), nullptr);
    EXPECT_NE(h.dom().by_text("p", "Fetching workflow definitions from Azure..."), nullptr);
    az->set_state({{"recompute", "seen"}});
    h.settle();
    // A recompute logs under another action name than the first discovery, and its target leaves
    // out the number of workflows.
    const auto recomputed = activity("Recomputed chains");
    ASSERT_EQ(recomputed.size(), 1u);
    EXPECT_EQ(recomputed[0].target, "2 chain(s), 4 unlinked");
    EXPECT_EQ(first("main-area-status"), nullptr);
    // Still the entry from the mount: the recovery added no second failure.
    EXPECT_EQ(activity("Chain discovery failed").size(), 1u);
}

TEST_F(MainScreenTest, MissingRolePanelOffersScopeIamAndAnotherAccount) {
    // The listing is refused for lack of authorization, and sign-in calls succeed with no output.
    // The prefix rule accepts a sign-in with whatever arguments, so its exact form is checked from
    // the recorded call.
    az.emplace(scenario({testing::failure(list_argv("la-orders"),
                                          "ERROR: (AuthorizationFailed) "
                                          "The client does not have "
                                          "authorization to perform "
                                          "action"),
                         {{"prefix", Argv{"login"}}, {"stdout", ""}}},
                        lookup_rules("la-orders", kPrincipal)));
    TestHost& h = open(profile("la-orders", "Orders", kTenant));

    EXPECT_NE(h.dom().by_text("h3", "Missing Azure RBAC role"), nullptr);
    // The same path is used three times: shown in the panel, copied to the clipboard and embedded
    // in the portal address.
    const std::string scope = std::string("/subscriptions/") + kSub + "/resourceGroups/" + kRg +
                              "/providers/Microsoft.Web/sites/la-orders";
    EXPECT_NE(h.dom().by_text("code", scope), nullptr);
    EXPECT_EQ(button("Sign in again"), nullptr);
    DomNode* details = in_status([](const DomNode& n) { return n.tag == "pre"; });
    ASSERT_NE(details, nullptr);
    // The panel explains the error in its own words but keeps the full text, equal to what the log
    // holds.
    EXPECT_EQ(details->text_content(), activity("Chain discovery failed").at(0).detail);
    EXPECT_NE(details->text_content().find("AuthorizationFailed"), std::string::npos);

    click("Copy scope");
    EXPECT_EQ(h.copied(), (std::vector<std::string>{scope}));

    click("Open IAM in Portal");
    // The click returns before the link is known to be open, so the log is polled for the entry.
    // The deadline ends the loop if it never appears, and the comparison of the links then fails.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (activity("Opened Portal link").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    {
        std::lock_guard lock(links_mutex);
        EXPECT_EQ(links, (std::vector<std::string>{std::string("https://portal.azure.com/#@") +
                                                   kTenant + "/resource" + scope + "/users"}));
    }

    click("Switch account");
    // The panel goes with the click, without waiting for the sign-in to end.
    EXPECT_EQ(h.dom().by_text("h3", "Missing Azure RBAC role"), nullptr);
    const auto logins = login_calls(1);
    ASSERT_EQ(logins.size(), 1u);
    // The profile's tenant is passed on, together with the management scope. Compare the bare
    // "login" expected for a profile without a tenant.
    EXPECT_EQ(logins[0], (Argv{"login", "--tenant", kTenant, "--scope",
                               "https://management.core.windows.net//.default"}));
    // No discovery starts by itself after signing in.
    h.settle();
    // One listing, the one from the mount. It is counted after settling, so a discovery started by
    // the sign-in would have been recorded.
    EXPECT_EQ(calls(list_argv("la-orders")), 1u);
}

TEST_F(MainScreenTest, ExpiredSessionPanelSignsInWithoutTenantAndDismisses) {
    const std::string stderr_text =
        "ERROR: AADSTS70043: The refresh token has expired due to inactivity.";
    // Same shape as a missing role, but this error text leads to the other panel: the failure is
    // classified by its message.
    az.emplace(scenario({testing::failure(list_argv("la-orders"), stderr_text),
                         {{"prefix", Argv{"login"}}, {"stdout", ""}}},
                        lookup_rules("la-orders", kPrincipal)));
    TestHost& h = open(profile("la-orders"));

    EXPECT_NE(h.dom().by_text("h3", "Azure session needs re-authentication"), nullptr);
    EXPECT_EQ(button("Copy scope"), nullptr);
    EXPECT_EQ(in_status([](const DomNode& n) { return n.tag == "ul"; }), nullptr);
    click("Sign in again");
    EXPECT_EQ(h.dom().by_text("h3", "Azure session needs re-authentication"), nullptr);
    const auto logins = login_calls(1);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0], (Argv{"login"}));  // no tenant in the profile

    // Recompute fails the same way again; "Dismiss" only hides the panel.
    click("Recompute links");
    h.settle();
    EXPECT_EQ(activity("Recompute chains failed").size(), 1u);
    ASSERT_NE(button("Dismiss"), nullptr);
    click("Dismiss");
    EXPECT_EQ(h.dom().by_text("h3", "Azure session needs re-authentication"), nullptr);
    EXPECT_NE(first("view-stack"), nullptr);
    // The count is unchanged from the first click, so dismissing the panel started no further
    // sign-in.
    EXPECT_EQ(login_calls(1).size(), 1u);
}

TEST_F(MainScreenTest, RefreshAsksFirstRefetchesEverythingAndLogsNothing) {
    // The hold is inert until the key is set, so the discovery at mount passes through it and only
    // the confirmed refresh waits.
    az.emplace(holding(healthy_site("la-orders"), listing_rule("la-orders"), "refresh"));
    TestHost& h = open(profile("la-orders"));
    const Argv fetch_intake = fetch_argv("la-orders", "orders-intake");
    ASSERT_EQ(calls(fetch_intake), 1u);
    // The baseline for the last check of this test: cancelled, successful and failed refreshes
    // together must leave this number as it is.
    const auto entries = screen_entries();

    click("Refresh");
    ASSERT_NE(h.dom().by_text("h3", "Refresh chains?"), nullptr);
    // A click inside the card does not reach the backdrop.
    h.click(h.dom().by_text("h3", "Refresh chains?"));
    ASSERT_NE(first("modal-backdrop"), nullptr);
    click("Cancel");
    EXPECT_EQ(first("modal-backdrop"), nullptr);
    click("Refresh");
    // A click on the backdrop itself counts as cancelling, like the button.
    h.click(first("modal-backdrop"));
    EXPECT_EQ(first("modal-backdrop"), nullptr);
    // Settling before counting gives a refresh that was started by mistake the time to show up in
    // the calls.
    h.settle();
    EXPECT_EQ(calls(fetch_intake), 1u);  // nothing ran yet

    click("Refresh");
    DomNode* confirm = dialog_primary();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->text_content(), "Refresh");
    az->set_state({{"refresh", "held"}});
    h.click(confirm);
    // The dialog closes on confirming, while the listing is still held; progress is shown by the
    // disabled button instead.
    EXPECT_EQ(first("modal-backdrop"), nullptr);
    EXPECT_TRUE(button("Refreshing…")->attr("disabled"));
    az->set_state({{"refresh", "seen"}});
    h.settle();
    // The whole cache went: every definition was fetched again.
    EXPECT_EQ(calls(fetch_intake), 2u);
    EXPECT_FALSE(button("Refresh")->attr("disabled"));

    // A failed refresh shows its text and writes no entry either.
    az->set_scenario(failing_site("la-orders", "ERROR: gone"));
    click("Refresh");
    h.click(dialog_primary());
    h.settle();
    // (The Home tab shows failures of its own reads in boxes of the same class.)
    bool shown = false;
    // Looks through all boxes for the text, since the first one found may belong to another
    // reader.
    for (DomNode* box : h.dom().by_class("az-error"))
        shown = shown || text_of(box).find("ERROR: gone") != std::string::npos;
    EXPECT_TRUE(shown);
    EXPECT_EQ(screen_entries(), entries);
}

// --- top bar ---

TEST_F(MainScreenTest, TopBarBadgePrincipalCopyThemeAndBack) {
    az.emplace(healthy_site("la-orders-prod"));
    // The empty label sends the badge to the group and app names, where "prod" in "la-orders-prod"
    // decides.
    TestHost& h = open(profile("la-orders-prod", ""));

    DomNode* dir = first("topbar-dir");
    EXPECT_EQ(text_of(dir), std::string(kRg) + " / la-orders-prod");
    // Reached by position, as the sibling right after the directory text. An element put between
    // the two would break this lookup.
    DomNode* badge = dir->parent->children[1];
    EXPECT_EQ(badge->text_content(), "PROD");
    EXPECT_EQ(badge->attr("class"), std::optional<std::string>("env-badge env-badge-prod"));

    DomNode* principal = button("🆔 0f8fad5b…");
    ASSERT_NE(principal, nullptr);
    EXPECT_EQ(*principal->attr("title"), std::string("Logic App managed identity\nPrincipal ID: ") +
                                             kPrincipal + "\nClick to copy");
    h.click(principal);
    EXPECT_EQ(h.copied(), (std::vector<std::string>{kPrincipal}));
    ASSERT_NE(button("✅ copied"), nullptr);
    // The clicks fall at 0 s and 1 s. The mark is still there at 1.999 s and gone at 2.000 s, so
    // the second click copies again but does not extend it; if it did, the mark would last until 3
    // s.
    h.advance(1s);
    h.click(button("✅ copied"));
    EXPECT_EQ(h.copied().size(), 2u);
    // The first click's flash ends the mark, 2 seconds after it.
    h.advance(999ms);
    EXPECT_NE(button("✅ copied"), nullptr);
    h.advance(1ms);
    EXPECT_NE(button("🆔 0f8fad5b…"), nullptr);

    ASSERT_NE(button("☀️"), nullptr);
    click("☀️");
    // One click writes both signals: the theme itself and the note that the user chose it. The
    // screen changes them through the handles it was given, so the values are read from the root's
    // side.
    EXPECT_TRUE(probe.theme_user_set.peek());
    EXPECT_TRUE(probe.light_theme.peek());
    EXPECT_NE(button("🌙"), nullptr);

    click("‹ Back");
    EXPECT_EQ(probe.backs, 1);
}

TEST_F(MainScreenTest, HealthFilesLoadIntoTheDotAndAreSavedBack) {
    az.emplace(healthy_site("la-orders"));
    const AzConfig config = profile("la-orders");
    // The real clock, because the screen compares the stored times with it.
    const auto now =
        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                       std::chrono::system_clock::now().time_since_epoch())
                                       .count());
    records::HealthSnapshot stored;
    stored.health["orders-intake"] = records::ChainHealth{97.5, 2, 1, 0};
    // 400 s is stale and reads as 6m (400 / 60, rounded down). The text holds until 420 s, which
    // leaves almost 20 s for a slow mount. The second entry is much older and must not influence
    // the dot.
    stored.last_checked["orders-intake"] = now - 400;
    stored.last_checked["billing-start"] = now - 9000;
    // Saved before the window opens, since the files are read at mount.
    records::save_health_cache(folder_of(config), stored);

    TestHost& h = open(config);
    DomNode* chains_tab = h.dom().by_text("button", "Chains");
    ASSERT_NE(chains_tab, nullptr);
    DomNode* dot = chains_tab->children.at(1);
    EXPECT_EQ(dot->attr("class"), "freshness-dot freshness-stale");
    EXPECT_EQ(dot->attr("title"), "KPIs stale — last check 6m ago");
    // Loading then saving leaves the stored health as it was.
    EXPECT_EQ(records::load_health_cache(folder_of(config)), stored);
}

TEST_F(MainScreenTest, ProfileWithoutHealthFilesWritesEmptyCacheAndShowsNoKpis) {
    az.emplace(healthy_site("la-new"));
    const AzConfig config = profile("la-new");
    TestHost& h = open(config);
    DomNode* dot = h.dom().by_text("button", "Chains")->children.at(1);
    EXPECT_EQ(dot->attr("class"), "freshness-dot freshness-none");
    EXPECT_EQ(dot->attr("title"), "No KPIs collected yet");
    // The file did not exist before the mount, so reading it also proves that it was created. It
    // is compared as parsed JSON, which leaves spacing and key order out of it.
    const auto text = read_file(fs::path(folder_of(config)) / "health_cache.json");
    EXPECT_EQ(json::parse(text), json::parse(R"({"health":{},"last_checked":{}})"));
}

// --- tabs ---

TEST_F(MainScreenTest, TabsCreateTheirPanelOnceAndKeepItWhileHidden) {
    az.emplace(holding(healthy_site("la-orders"), listing_rule("la-orders"), "recompute"));
    TestHost& h = open(profile("la-orders"));
    // In the tab table's order.
    const std::size_t kHome = 0, kChains = 1, kFunctions = 5;
    // A visible pane carries an empty style and a hidden one "display:none"; hiding never removes
    // the pane from the stack.
    auto shown = [&](std::size_t index) { return pane(index)->attr("style") == ""; };
    // Goes through the pane's wrapper to the panel itself. Its node id serves as identity: the
    // same id later means that the panel was kept and not built anew.
    auto panel_node = [&](std::size_t index) {
        return pane(index)->children.at(0)->children.at(0);
    };

    EXPECT_TRUE(shown(kHome));
    EXPECT_FALSE(shown(kFunctions));
    EXPECT_EQ(pane(kFunctions)->attr("style"), "display:none");
    ASSERT_NE(h.dom().find([](const DomNode& n) {
        return n.has_class("topbar-tab") && n.has_class("active");
    }),
              nullptr);
    const auto before = panel_node(kFunctions)->id;

    // Looks the button up again on each use, so that no node pointer is carried across renders.
    // The title is used because it is exact.
    auto functions_tab = [&] {
        return h.dom().find([](const DomNode& n) {
            return n.tag == "button" &&
                   n.attr("title") == "Functions — function apps, metrics and errors";
        });
    };
    h.click(functions_tab());
    EXPECT_TRUE(shown(kFunctions));
    EXPECT_FALSE(shown(kHome));
    EXPECT_EQ(functions_tab()->attr("class"), "topbar-tab active");
    const auto created = panel_node(kFunctions)->id;
    EXPECT_NE(created, before);  // the panel took the placeholder's place

    h.click(h.dom().by_text("button", "🏠"));
    EXPECT_FALSE(shown(kFunctions));
    EXPECT_EQ(panel_node(kFunctions)->id, created);  // hidden, still mounted
    h.click(functions_tab());
    EXPECT_EQ(panel_node(kFunctions)->id, created);

    DomNode* chains_tab = h.dom().by_text("button", "Chains");
    h.click(chains_tab);
    EXPECT_EQ(chains_tab->attr("class"), "topbar-tab topbar-tab-text active");
    EXPECT_TRUE(shown(kChains));
    EXPECT_EQ(pane(kChains)->attr("class"), "chains-tab-wrap");
    // One wrapper: the list and the detail sit directly in the one that grows.
    EXPECT_EQ(h.dom().by_class("chains-tab-wrap").size(), 1u);
    const auto& wrapped = pane(kChains)->children;
    // Checked among the direct children only: a second wrapper in between would put "main-content"
    // one level deeper and fail here.
    EXPECT_TRUE(std::any_of(wrapped.begin(), wrapped.end(),
                            [](const DomNode* n) { return n->attr("class") == "main-content"; }));

    // A new discovery covers the stack and keeps every panel in it.
    az->set_state({{"recompute", "held"}});
    // The listing is held, so the covered state can be examined while the discovery is still
    // running; the panel's id must survive that phase as well as the end of it.
    click("Recompute links");
    EXPECT_NE(first("main-area-status"), nullptr);
    EXPECT_EQ(panel_node(kFunctions)->id, created);
    az->set_state({{"recompute", "seen"}});
    h.settle();
    EXPECT_EQ(first("main-area-status"), nullptr);
    EXPECT_EQ(panel_node(kFunctions)->id, created);
    EXPECT_TRUE(shown(kChains));
    EXPECT_NE(h.dom().by_id("resize-handle"), nullptr);
}

TEST_F(MainScreenTest, ALogTailAndARunningRequeueSurviveARefresh) {
    // Runs read empty, the "orders" queue holds dead letters, and its namespace key names a port
    // where nothing listens, so the peek and the requeue end in a failure of their own.
    const json counts = {
        {"name", "orders"},
        {"countDetails",
         {{"activeMessageCount", 0}, {"deadLetterMessageCount", 2}, {"scheduledMessageCount", 0}}}};
    // These follow the site's own rules in the scenario. That matters for the last one, whose
    // short prefix also fits the listing and the definition fetches. The tail prints one line and
    // then stays running, which gives the test a live process to follow.
    const std::vector<json> reads = {
        {{"prefix", Argv{"functionapp", "list"}},
         {"stdout_json", json::array({{{"name", "fa-orders"}, {"state", "Running"}}})}},
        {{"prefix", Argv{"webapp", "log", "tail"}},
         {"lines", {"tail started"}},
         {"hang_after_lines", true}},
        {{"prefix", Argv{"servicebus", "queue", "show"}}, {"stdout_json", counts}},
        {{"prefix", Argv{"servicebus", "namespace", "authorization-rule", "keys"}},
         {"stdout",
          "Endpoint=sb://127.0.0.1:1/;SharedAccessKeyName=RootManageSharedAccessKey;"
          "SharedAccessKey=a2V5\n"}},
        {{"prefix", Argv{"rest", "--method", "GET"}}, {"stdout_json", {{"value", json::array()}}}},
    };
    // The requeue looks its namespace up before it connects: that answer, and the refresh's
    // listing, wait until both were seen running.
    const json site = scenario(site_rules("la-orders", kSite),
                               testing::joined(lookup_rules("la-orders", kPrincipal), reads));
    // Element 1 of the lookups is the namespace listing. Its hold is set only just before the
    // requeue, so the same call made at mount and by the peek is answered normally.
    az.emplace(holding(holding(site, listing_rule("la-orders"), "refresh"),
                       lookup_rules("la-orders", kPrincipal)[1], "requeue"));
    TestHost& h = open(profile("la-orders"));
    // For conditions that depend on a running process or a connection and not on the window alone.
    // It returns the condition's final value, so success on the last round is not mistaken for a
    // timeout.
    auto pump_until = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            h.settle();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    };
    auto tab = [&](std::string_view title) {
        return h.dom().find(
            [&](const DomNode& n) { return n.tag == "button" && n.attr("title") == title; });
    };

    // A live tail in the Observability tab.
    h.click(tab("Observability — live log tail and month-to-date cost"));
    ASSERT_TRUE(pump_until([&] { return button("fa-orders") != nullptr; }));
    click("fa-orders");
    ASSERT_TRUE(pump_until([&] {
        DomNode* pane = first("log-tail-pane");
        return pane && pane->text_content() == "tail started";
    }));
    // The process id comes from the fake's record of the tail call; -1 means that no such call was
    // found. The first argument is tested first, so the third is read for `webapp` calls only.
    int tail_pid = -1;
    for (const auto& call : az->calls())
        if (call["argv"][0] == "webapp" && call["argv"][2] == "tail") tail_pid = call["pid"];
    ASSERT_GT(tail_pid, 0);

    // A requeue running in the chain detail of "orders-intake".
    click("⚡ Check all");
    h.settle();
    h.click(h.dom().by_text("button", "Chains"));
    DomNode* queues_tab = h.dom().find([](const DomNode& n) {
        return n.tag == "button" && n.text_content().starts_with("Queues · 2");
    });
    ASSERT_NE(queues_tab, nullptr);
    h.click(queues_tab);
    DomNode* orders = h.dom().find([](const DomNode& n) {
        return n.has_class("queue-row") && n.text_content().starts_with("orders");
    });
    ASSERT_NE(orders, nullptr);
    // Several rows can have a peek button, so the one wanted is found by climbing from each button
    // until the "orders" row is met.
    DomNode* peek = h.dom().find([&](const DomNode& n) {
        if (!n.has_class("sb-peek-btn")) return false;
        for (const DomNode* up = &n; up; up = up->parent)
            if (up == orders) return true;
        return false;
    });
    ASSERT_NE(peek, nullptr);
    h.click(peek);
    h.settle();
    // Opens the confirmation; the requeue itself starts with the second button. The key is set
    // between the two clicks so that it catches the lookup made by the requeue.
    click("Requeue DLQ → main");
    az->set_state({{"requeue", "held"}});
    click("Requeue dead-letters to main queue");
    ASSERT_NE(button("Running…"), nullptr);

    // Refresh while both run: the loading text covers the stack, which stays.
    click("Refresh");
    // Picked by its text and not with `dialog_primary()`, because the requeue's dialog is open as
    // well and has the class of its own.
    DomNode* confirm = h.dom().find([](const DomNode& n) {
        return n.has_class("btn-primary") && n.text_content() == "Refresh";
    });
    ASSERT_NE(confirm, nullptr);
    az->set_state({{"refresh", "held"}});
    h.click(confirm);
    EXPECT_EQ(text_of(first("main-area-status")), "Fetching workflow definitions from Azure...");
    // The requeue's button can still be found beneath the loading text, so its view was covered
    // and not unmounted.
    EXPECT_NE(button("Running…"), nullptr);
    // Releases both answers in one step, so the refresh and the requeue finish in whichever order
    // they happen to.
    az->set_state({{"requeue", "seen"}, {"refresh", "seen"}});
    ASSERT_TRUE(pump_until([&] { return button("Refresh") != nullptr; }));
    EXPECT_EQ(first("main-area-status"), nullptr);

    // The requeue reported its outcome in the view that started it.
    ASSERT_TRUE(
        pump_until([&] { return !activity("Requeue dead-letters to main queue").empty(); }));
    // An error is the expected outcome: nothing listens on the port in the connection string. What
    // counts is that the result reached the dialog that had started the work.
    EXPECT_EQ(activity("Requeue dead-letters to main queue")[0].level,
              records::ActivityLevel::Error);
    EXPECT_EQ(text_of(first("modal-title")), "Requeue dead-letters to main queue?");
    EXPECT_EQ(button("Running…"), nullptr);
    EXPECT_EQ(h.dom().by_class("sb-peek-error").size(), 2u) << "the peek's and the requeue's";
    // The tail still runs and keeps its lines.
    EXPECT_TRUE(testing::process_alive(tail_pid));
    EXPECT_EQ(text_of(first("log-tail-pane")), "tail started");
    EXPECT_NE(button("Stop"), nullptr);
    click("Stop");
    // Checked without waiting: by the time the click returns, the process has to be gone.
    EXPECT_FALSE(testing::process_alive(tail_pid));
}

// --- activity routing ---

TEST_F(MainScreenTest, EachWindowLogsIntoItsOwnProfileFile) {
    // Both sites are served by one fake, told apart by the app name in the address. The hold
    // covers the first app's listing alone, so the second window is never delayed. The mount
    // lookups have no rule and fail, which adds nothing to the files checked here.
    az.emplace(holding(scenario(site_rules("la-one", kSite), site_rules("la-two", kSite)),
                       listing_rule("la-one"), "recompute"));
    const AzConfig one = profile("la-one");
    const AzConfig two = profile("la-two");
    TestHost& first_window = open(one);
    TestHost& second_window = open(two);
    EXPECT_EQ(file_actions(one), (std::vector<std::string>{"Discovered chains"}));
    EXPECT_EQ(file_actions(two), (std::vector<std::string>{"Discovered chains"}));

    // The second window rendered last, so the process-wide log is bound to its profile.
    ASSERT_EQ(records::activity_log_dir(), folder_of(two));

    // A recompute in the first window (which binds the log to its profile as it renders) whose
    // result arrives after the second window rendered again: its entry still goes to the first
    // profile's file.
    az->set_state({{"recompute", "held"}});
    click("Recompute links", &first_window);
    // Makes the second window render while the first one's recompute is waiting, which binds the
    // log to the second profile again.
    second_window.click(second_window.dom().by_text("button", "Chains"));
    ASSERT_EQ(records::activity_log_dir(), folder_of(two));
    az->set_state({{"recompute", "seen"}});
    first_window.settle();
    // The entry is appended to the file of the profile that started the work, and the second file
    // stays as it was. The destination is therefore fixed when the recompute starts, not when its
    // result arrives.
    EXPECT_EQ(file_actions(one),
              (std::vector<std::string>{"Discovered chains", "Recomputed chains"}));
    EXPECT_EQ(file_actions(two), (std::vector<std::string>{"Discovered chains"}));
}

}  // namespace
}  // namespace zolm::screens
