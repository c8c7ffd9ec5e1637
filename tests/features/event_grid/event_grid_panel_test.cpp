// The Event Grid panel on the test host with the fake `az`: the topology view's texts, icons and
// empty notices; the cached topology at once and then Azure's; every listing naming the profile's
// subscription; comparing with the same resource group in another subscription; failed listings
// shown as failures and never cached.

#include "features/event_grid/event_grid_panel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../support/dom_texts.hpp"
#include "../../support/fake_az.hpp"
#include "../../support/temp_dir.hpp"
#include "features/event_grid/event_grid_topology.hpp"
#include "records/az_config.hpp"
#include "records/event_grid.hpp"
#include "ui/hooks.hpp"
#include "ui/testing/test_host.hpp"

namespace zolm::features {
namespace {

using nlohmann::json;
using records::AzConfig;
using records::EventGridFilter;
using records::EventGridSubscription;
using records::SysTopicWithSubs;
using records::TopicWithSubs;
using testing::answer;
using testing::failure;
using testing::FakeAz;
using testing::joined;
using testing::rules;
using testing::texts_of;
using ui::testing::DomNode;
using ui::testing::TestHost;
using Argv = std::vector<std::string>;

// ---- the topology view alone ----

struct ViewProps {
    // Handed to the view unchanged, so each test decides what is listed, what failed and what is
    // empty without running any command.
    EgEnvironment environment;
    bool loading = false;

    // The defaulted comparison covers both members, so the environment has to stay comparable for
    // this to compile into a usable operator.
    bool operator==(const ViewProps&) const = default;
};

// Wraps the plain view function in a component so that it can hold a hook. The signal carries the
// key of the open card. It starts as nullopt, so every card is closed at first, and a fresh host
// starts closed again.
ui::Node View(const ViewProps& props) {
    const auto open = ui::use_signal(std::optional<std::string>{});
    return eg_topology_view(props.environment, open, props.loading);
}

// Leaves the identity kind at its default. A subscription that needs one is written out as a
// braced list with a fifth value, as the card test does.
EventGridSubscription sub(std::string name, std::string type, std::string dest,
                          std::vector<EventGridFilter> filters = {}) {
    return {std::move(name), std::move(type), std::move(dest), std::move(filters)};
}

TopicWithSubs topic(std::string name, std::string endpoint,
                    std::vector<EventGridSubscription> subs = {}) {
    // The name is copied rather than moved because the same braced list reads it again to build
    // the id: "orders" gives "/t/orders". Moving it in the first place would leave the second with
    // an unspecified string.
    return {{name, "/t/" + name, std::move(endpoint)}, std::move(subs)};
}

// Builds its id under "/st/", so a system topic and a custom topic may share a name and still
// differ in id. The topic type is the same for all of them, as the view tests do not vary it.
SysTopicWithSubs system_topic(std::string name, std::string source,
                              std::vector<EventGridSubscription> subs = {}) {
    return {{name, "/st/" + name, std::move(source), "Microsoft.Storage.StorageAccounts"},
            std::move(subs)};
}

// Each case lists the exact texts found for four classes, so an unexpected notice, badge or error
// fails just as a missing one does. Counts and badges are given with the custom topics first and
// the system topics after them.
TEST(EventGridTopologyView, SectionsBadgesAndNotices) {
    struct Case {
        const char* name;
        ViewProps props;
        std::vector<std::string> counts;
        std::vector<std::string> empty_notices;
        std::vector<std::string> badges;
        std::vector<std::string> errors;
    };
    // Both topic lists stay empty and only the error is set. The count still reads " (0)", but the
    // error text has to take the place of "No system topics".
    EgEnvironment failed_system;
    failed_system.sys_topics_error = "ERROR: forbidden";
    // The last member pairs a topic's name with the failure of its subscription listing. The topic
    // itself was listed, so it counts as " (1)", while its badge must not claim a number.
    EgEnvironment failed_subs{{topic("orders", "")}, {}, {}, {}, {{"orders", "ERROR: throttled"}}};
    const std::vector<Case> cases = {
        {"nothing listed", {}, {" (0)", " (0)"}, {"No custom topics", "No system topics"}, {}, {}},
        {"nothing yet, loading", {{}, true}, {" (0)", " (0)"}, {}, {}, {}},
        {"one subscription stays plural",
         {{{topic("orders", "https://orders.eg", {sub("s", "ServiceBusQueue", "q")})},
           {system_topic("st", "", {})},
           {},
           {},
           {}}},
         {" (1)", " (1)"},
         {},
         {"1 subscriptions", "0 subscriptions"},
         {}},
        {"a failed system-topic listing is not 'none'",
         {failed_system},
         {" (0)", " (0)"},
         {"No custom topics"},
         {},
         {"System topics could not be listed: ERROR: forbidden"}},
        {"a failed subscription listing is not '0 subscriptions'",
         {failed_subs},
         {" (1)", " (0)"},
         {"No system topics"},
         {"subscriptions not listed"},
         {"Subscriptions could not be listed: ERROR: throttled"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new host for each case keeps the open card and the rendered tree of one case out of
        // the next. Capturing the case by reference is fine because the host ends within the same
        // iteration.
        TestHost host([&] { return ui::component(View, c.props, "View"); });
        EXPECT_EQ(texts_of(host, "eg-count"), c.counts);
        EXPECT_EQ(texts_of(host, "eg-empty"), c.empty_notices);
        EXPECT_EQ(texts_of(host, "eg-topic-badge"), c.badges);
        EXPECT_EQ(texts_of(host, "eg-error"), c.errors);
    }
}

TEST(EventGridTopologyView, DestinationIcons) {
    // An unknown type falls back to the pin, and so does an empty one. "servicebusqueue" lands
    // there too, although "ServiceBusQueue" gets the envelope.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ServiceBusQueue", "📨"}, {"ServiceBusTopic", "📨"}, {"WebHook", "🌐"},
        {"StorageQueue", "📦"},    {"EventHub", "📌"},        {"", "📌"},
        {"servicebusqueue", "📌"},  // the match is case-sensitive
    };
    for (const auto& [type, icon] : cases)
        EXPECT_EQ(eg_destination_icon(type), icon) << type;
}

TEST(EventGridTopologyView, CardsOpenOneAtATimeWithSubscriptionsAndFilters) {
    // A custom and a system topic are both called "orders" on purpose, to show that the open card
    // is not tracked by name alone. The headers come out as orders, bare, and then the system
    // topic, which gives the indexes 0, 1 and 2 used below.
    ViewProps props{{{topic("orders", "https://orders.eg",
                            {sub("to-queue", "ServiceBusQueue", "orders-in",
                                 {EventGridFilter{"data.kind", "StringIn", {"a", "b"}},
                                  EventGridFilter{"data.n", "NumberIn", {}}}),
                             sub("hook", "WebHook", ""),
                             {"as-identity", "ServiceBusQueue", "refunds-in", {}, "UserAssigned"}}),
                      topic("bare", "")},
                     {system_topic("orders", "/storage/acct", {sub("blob", "StorageQueue", "q")})},
                     {},
                     {},
                     {}}};
    TestHost host([&] { return ui::component(View, props, "View"); });
    // Two custom topics are shown but only one endpoint text is expected: "bare" has an empty
    // endpoint and gets no line for it.
    EXPECT_EQ(texts_of(host, "eg-topic-endpoint"), (std::vector<std::string>{"https://orders.eg"}));
    EXPECT_EQ(texts_of(host, "eg-topic-source"),
              (std::vector<std::string>{"Source: /storage/acct"}));
    EXPECT_TRUE(host.dom().by_class("eg-subs").empty());

    // Looks the headers up again at each use, so no node pointer is kept across the render that a
    // click causes.
    auto headers = [&] { return host.dom().by_class("eg-topic-header"); };
    host.click(headers()[0]);
    // The arrows follow the header order, so this also proves that the system topic of the same
    // name stayed closed.
    EXPECT_EQ(texts_of(host, "eg-topic-arrow"), (std::vector<std::string>{"▼", "▶", "▶"}));
    // A subscription that delivers with a managed identity names its kind beside the destination.
    EXPECT_EQ(texts_of(host, "eg-sub-header"),
              (std::vector<std::string>{"📨to-queue→orders-in", "🌐hook→",
                                        "📨as-identity→refunds-in🔑 UserAssigned"}));
    EXPECT_EQ(texts_of(host, "eg-sub-identity"), (std::vector<std::string>{"🔑 UserAssigned"}));
    // The text is the key, the operator and the values run together, with the values joined by a
    // comma and a space. The filter without values simply ends after its operator.
    EXPECT_EQ(texts_of(host, "eg-filter"),
              (std::vector<std::string>{"data.kindStringIna, b", "data.nNumberIn"}));

    // The system topic of the same name has its own key: opening it closes the custom one.
    host.click(headers()[2]);
    EXPECT_EQ(texts_of(host, "eg-topic-arrow"), (std::vector<std::string>{"▶", "▶", "▼"}));
    EXPECT_EQ(texts_of(host, "eg-sub-header"), (std::vector<std::string>{"📦blob→q"}));
    // A second click on the open header closes it and leaves no card open.
    host.click(headers()[2]);
    EXPECT_TRUE(host.dom().by_class("eg-subs").empty());
}

// ---- the panel with the fake tool ----

const std::string kSubA = "sub-a";
const std::string kSubB = "sub-b";

// These argument lists leave out the leading "az" and must match the panel's command word for
// word, order included, since the tests both answer by them and compare them with the recorded
// calls.
Argv topics_argv(const std::string& s) {
    return {"eventgrid", "topic",    "list", "--subscription", s, "--resource-group",
            "rg",        "--output", "json"};
}
Argv system_topics_argv(const std::string& s) {
    return {"eventgrid", "system-topic", "list", "--subscription", s, "--resource-group",
            "rg",        "--output",     "json"};
}
// A custom topic's subscriptions are asked for by the topic's resource id, so this call can only
// be made once the topic list has supplied that id.
Argv subscriptions_argv(const std::string& s, const std::string& id) {
    return {"eventgrid", "event-subscription", "list", "--subscription", s, "--source-resource-id",
            id,          "--output",           "json"};
}
// A system topic's subscriptions are found by resource group and topic name, not by id as for a
// custom topic.
Argv system_subscriptions_argv(const std::string& s, const std::string& name) {
    return {"eventgrid",
            "system-topic",
            "event-subscription",
            "list",
            "--subscription",
            s,
            "--resource-group",
            "rg",
            "--system-topic-name",
            name,
            "--output",
            "json"};
}

// The id must keep the form "/t/" plus the name, because the environment rules answer the
// subscription listing under exactly that id.
json topic_json(const std::string& name) {
    return {{"name", name}, {"id", "/t/" + name}, {"endpoint", "https://" + name}};
}

// One subscription's answers: a topic and a system topic named after `word`, one event
// subscription each.
// The rules answering the lists of subscription `s`; the topic list answers only once the fake's
// state holds `topics_wait`, when one is given.
std::vector<json> environment_rules(const std::string& s, const std::string& word,
                                    const json& topics_wait = nullptr) {
    // The same answer serves the custom and the system topic, so each of them ends up with one web
    // hook subscription and a badge of "1 subscriptions".
    json sub_answer =
        json::array({{{"name", word + "-sub"}, {"destination", {{"endpointType", "WebHook"}}}}});
    json topics_rule = answer(topics_argv(s), json::array({topic_json(word)}).dump());
    // Only the topic list is held back; the other three rules answer at once. Without a state to
    // wait for, the default is a JSON null and the key is left out altogether.
    if (!topics_wait.is_null()) topics_rule["wait_for_state"] = topics_wait;
    return {topics_rule, answer(subscriptions_argv(s, "/t/" + word), sub_answer.dump()),
            answer(system_topics_argv(s), json::array({{{"name", word + "-sys"},
                                                        {"id", "/st/1"},
                                                        {"source", "/src"},
                                                        {"topicType", "T"}}})
                                              .dump()),
            answer(system_subscriptions_argv(s, word + "-sys"), sub_answer.dump())};
}

class EventGridPanelTest : public ::testing::Test {
  protected:
    // The profile is captured by value because the host keeps the callback after this function
    // returns. Mounting again replaces the previous host.
    void mount(AzConfig config) {
        host_ = std::make_unique<TestHost>([config] {
            return ui::component(EventGridPanel, EventGridPanelProps{config}, "EventGridPanel");
        });
    }
    // Valid only after mount, as the pointer is empty until then and after a reset.
    TestHost& host() { return *host_; }
    // Covers custom and system topics over the whole page, and both columns when two environments
    // are compared.
    std::vector<std::string> names() { return texts_of(host(), "eg-topic-name"); }
    static std::string cache_key(const std::string& s) { return records::eg_cache_key(s, "rg"); }

    // Declared before the host and therefore destroyed after it, so the temporary data directories
    // outlive the panel that reads and writes there.
    testing::TempDataRoots roots_;
    std::unique_ptr<TestHost> host_;
};

// The members are filled by position: subscription, resource group, then app name. Tests copy this
// profile and change one or two fields to get others to compare with.
const AzConfig kOwn{kSubA, "rg", "app", "", "", "", "", "", "", ""};

TEST_F(EventGridPanelTest, ShowsTheCacheAtOnceThenAzureAndCachesWhatItListed) {
    // Holding back the topic list makes the cached view observable: until the state is set, the
    // refresh cannot finish and overwrite what the test wants to look at.
    FakeAz az(rules(environment_rules(kSubA, "fresh", {{"loading", "seen"}})));
    records::save_eg_cache(cache_key(kSubA), {topic("cached", "")}, {});
    // A file keyed by the resource group alone belongs to no particular subscription: not used.
    records::save_eg_cache("rg", {topic("unkeyed", "")}, {});
    mount(kOwn);
    // Runs only the work that is ready now. Settling is left until the state has been set, since
    // the topic list cannot answer before that.
    host().run_ready();
    EXPECT_EQ(names(), (std::vector<std::string>{"cached"}));
    EXPECT_EQ(texts_of(host(), "eg-loading"),
              (std::vector<std::string>{"Loading EventGrid topics..."}));
    EXPECT_NE(host().dom().by_text("button", "Refreshing…"), nullptr);
    az.set_state({{"loading", "seen"}});

    host().settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"fresh", "fresh-sys"}));
    EXPECT_TRUE(host().dom().by_class("eg-loading").empty());
    // The whole call record is compared in order: each topic list is followed by the subscriptions
    // of what it returned. A listing made twice, or one without the subscription, would fail here.
    EXPECT_EQ(az.argvs(),
              (std::vector<Argv>{topics_argv(kSubA), subscriptions_argv(kSubA, "/t/fresh"),
                                 system_topics_argv(kSubA),
                                 system_subscriptions_argv(kSubA, "fresh-sys")}));
    const auto cached = records::load_eg_cache(cache_key(kSubA));
    ASSERT_TRUE(cached.has_value());
    ASSERT_EQ(cached->topics.size(), 1u);
    EXPECT_EQ(cached->topics[0].topic.name, "fresh");
    EXPECT_EQ(cached->topics[0].subscriptions.size(), 1u);
    EXPECT_EQ(cached->sys_topics.size(), 1u);
}

TEST_F(EventGridPanelTest, RefreshDropsTheCacheAndListsAgain) {
    FakeAz az(rules(environment_rules(kSubA, "fresh")));
    mount(kOwn);
    host().settle();
    // The list read again answers once the emptied list was seen.
    az.set_scenario(rules(environment_rules(kSubA, "fresh", {{"emptied", "seen"}})));
    // The checks right after the click rely on the held topic list: the cache file and the names
    // must be gone before any new answer can arrive.
    host().click(host().dom().by_text("button", "Refresh"));
    EXPECT_FALSE(records::load_eg_cache(cache_key(kSubA)).has_value());
    EXPECT_TRUE(names().empty());
    az.set_state({{"emptied", "seen"}});
    host().settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"fresh", "fresh-sys"}));
    // The recorded calls survive the change of scenario, so the two are the listing on mount and
    // the one after Refresh.
    EXPECT_EQ(az.argvs_starting({"eventgrid", "topic", "list"}).size(), 2u);
    EXPECT_TRUE(records::load_eg_cache(cache_key(kSubA)).has_value());
}

TEST_F(EventGridPanelTest, ComparesTheSameResourceGroupInAnotherSubscription) {
    // Only the second subscription's topic list is held, so the panel's own column can load fully
    // before the comparison starts.
    FakeAz az(rules(joined(environment_rules(kSubA, "alpha"),
                           environment_rules(kSubB, "beta", {{"loading", "seen"}}))));
    AzConfig other = kOwn;
    other.subscription = kSubB;
    other.label = "Production";
    // The panel's own profile is in the list as well, but it is not offered: the dropdown has a
    // single row.
    records::save_profile_list({kOwn, other});
    mount(kOwn);
    host().settle();
    host().click(host().dom().by_text("button", "↔ Compare"));
    EXPECT_EQ(texts_of(host(), "ns-option"), (std::vector<std::string>{"Productionrg"}));
    // Alone in the list, the row needs no subscription to be told apart.
    EXPECT_FALSE(host().dom().by_class("ns-option").front()->children[1]->attr("title"));
    host().click(host().dom().by_class("ns-option").front());
    EXPECT_TRUE(host().dom().by_class("ns-dropdown").empty());
    EXPECT_EQ(texts_of(host(), "eg-loading"), (std::vector<std::string>{"Loading..."}));
    az.set_state({{"loading", "seen"}});
    host().settle();

    const auto columns = host().dom().by_class("eg-compare-col");
    ASSERT_EQ(columns.size(), 2u);
    // Collects topic names below one column only, as the lookup by class spans the whole page and
    // could not show which side a name is on. The walk is depth first, so names keep the order in
    // which they are displayed.
    auto column_names = [](DomNode* column) {
        std::vector<std::string> out;
        // A std::function rather than auto, because the lambda has to call itself through the
        // captured reference.
        std::function<void(DomNode*)> walk = [&](DomNode* n) {
            if (n->has_class("eg-topic-name")) out.push_back(n->text_content());
            for (auto* c : n->children)
                walk(c);
        };
        walk(column);
        return out;
    };
    EXPECT_EQ(column_names(columns[0]), (std::vector<std::string>{"alpha", "alpha-sys"}));
    EXPECT_EQ(column_names(columns[1]), (std::vector<std::string>{"beta", "beta-sys"}));
    // Four listings for each of the two subscriptions: topics, their subscriptions, system topics
    // and theirs.
    EXPECT_EQ(az.argvs_starting({"eventgrid"}).size(), 8u);
    for (const auto& argv : az.argvs_starting({"eventgrid"}))
        EXPECT_EQ(std::count(argv.begin(), argv.end(), "--subscription"), 1);
    // Each subscription keeps its own cache file.
    EXPECT_EQ(records::load_eg_cache(cache_key(kSubA))->topics[0].topic.name, "alpha");
    EXPECT_EQ(records::load_eg_cache(cache_key(kSubB))->topics[0].topic.name, "beta");
    EXPECT_NE(host().dom().by_text("button", "↔ Change env"), nullptr);
}

TEST_F(EventGridPanelTest, CompareRowsThatLookAlikeNameTheirSubscriptionInATitle) {
    FakeAz az(rules(environment_rules(kSubA, "alpha")));
    AzConfig b = kOwn;
    b.subscription = kSubB;
    AzConfig c = kOwn;
    c.subscription = "sub-c";
    AzConfig other_group = kOwn;
    other_group.resource_group = "rg-2";
    AzConfig same_group_labelled = b;
    same_group_labelled.label = "Staging";
    // Five profiles give four rows, as the panel's own is left out. The first two rows show the
    // same text and differ only in subscription, so they need a title. The third differs by its
    // group and the fourth by its label, so they need none, even though the fourth shares its
    // subscription with the first.
    records::save_profile_list({kOwn, b, c, other_group, same_group_labelled});
    mount(kOwn);
    host().settle();
    host().click(host().dom().by_text("button", "↔ Compare"));
    std::vector<std::string> groups;
    // An empty optional stands for a row without the title attribute, which is not the same as an
    // empty title.
    std::vector<std::optional<std::string>> titles;
    for (DomNode* row : host().dom().by_class("ns-option")) {
        groups.push_back(row->children[1]->text_content());
        titles.push_back(row->children[1]->attr("title"));
    }
    EXPECT_EQ(groups, (std::vector<std::string>{"rg", "rg", "rg-2", "rg"}));
    EXPECT_EQ(titles, (std::vector<std::optional<std::string>>{kSubB, "sub-c", std::nullopt,
                                                               std::nullopt}));
}

TEST_F(EventGridPanelTest, AnEarlierComparedProfileAnsweringLastIsDropped) {
    FakeAz az(rules(joined(joined(environment_rules(kSubA, "alpha"),
                                  environment_rules(kSubB, "slow", {{"later", "go"}})),
                           environment_rules("sub-c", "gamma"))));
    AzConfig b = kOwn;
    b.subscription = kSubB;
    AzConfig c = kOwn;
    c.subscription = "sub-c";
    records::save_profile_list({kOwn, b, c});
    mount(kOwn);
    host().settle();
    host().click(host().dom().by_text("button", "↔ Compare"));
    // Row 0 is the slow profile and row 1 the quick one, since the panel's own profile takes no
    // row. The second choice is made while the first one's topic list is still held.
    host().click(host().dom().by_class("ns-option")[0]);
    host().click(host().dom().by_text("button", "↔ Change env"));
    host().click(host().dom().by_class("ns-option")[1]);
    // The first compared profile's list answers only once the second one's lists show.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Four names mean that both columns are filled: two from the panel's own group and two from
    // the second choice. The loop polls because one listing is still held, and the deadline keeps
    // a broken panel from hanging the test.
    while (names().size() < 4 && std::chrono::steady_clock::now() < deadline) {
        host().run_ready();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    az.set_state({{"later", "go"}});
    // Makes sure that the third topic list, the late one, has been answered before settling.
    // Otherwise the check below could pass merely because the stale result had not arrived yet.
    ASSERT_TRUE(az.wait_for_answers({"eventgrid", "topic", "list"}, 3));
    host().settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"alpha", "alpha-sys", "gamma", "gamma-sys"}))
        << nlohmann::json(az.argvs()).dump();
    EXPECT_TRUE(host().dom().by_class("eg-loading").empty());
    // The dropped run still leaves the cache of its own subscription behind.
    EXPECT_EQ(records::load_eg_cache(cache_key(kSubB))->topics[0].topic.name, "slow");
}

TEST_F(EventGridPanelTest, OnlyProfilesOfTheSameSubscriptionAndGroupOfferNoCompare) {
    FakeAz az(rules(environment_rules(kSubA, "alpha")));
    AzConfig same = kOwn;
    // Only the app name differs, and the Event Grid listings do not depend on it, so comparing
    // would show the same topics twice.
    same.app_name = "other-app";
    records::save_profile_list({kOwn, same});
    mount(kOwn);
    host().settle();
    EXPECT_EQ(host().dom().by_text("button", "↔ Compare"), nullptr);
}

TEST_F(EventGridPanelTest, FailedListingsShowAsFailuresAndLeaveTheCacheAlone) {
    struct Case {
        const char* name;
        std::vector<json> rules;
        std::vector<std::string> errors;
        std::vector<std::string> badges;
    };
    auto base = environment_rules(kSubA, "alpha");
    // Each failure rule is put ahead of the base rules, which answer the same command
    // successfully, so the first match has to win. When the custom topics fail, only the system
    // topic's badge remains.
    const std::vector<Case> cases = {
        {"one topic's subscriptions",
         joined({failure(subscriptions_argv(kSubA, "/t/alpha"), "ERROR: throttled")}, base),
         {"Subscriptions could not be listed: ERROR: throttled"},
         {"subscriptions not listed", "1 subscriptions"}},
        {"the system topics",
         joined({failure(system_topics_argv(kSubA), "ERROR: forbidden")}, base),
         {"System topics could not be listed: ERROR: forbidden"},
         {"1 subscriptions"}},
        {"the custom topics",
         joined({failure(topics_argv(kSubA), "ERROR: expired")}, base),
         {"ERROR: expired"},
         {"1 subscriptions"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        records::save_eg_cache(cache_key(kSubA), {}, {});
        // The raw file text is kept, not the parsed lists, so a rewrite that changed anything at
        // all in the file would be noticed.
        const std::string before = testing::read_file(records::eg_cache_path(cache_key(kSubA)));
        FakeAz az(rules(c.rules));
        mount(kOwn);
        host().settle();
        EXPECT_EQ(texts_of(host(), "eg-error"), c.errors);
        EXPECT_EQ(texts_of(host(), "eg-topic-badge"), c.badges);
        EXPECT_TRUE(texts_of(host(), "eg-empty").empty());
        EXPECT_EQ(testing::read_file(records::eg_cache_path(cache_key(kSubA))), before);
        // Drops the panel while this iteration's fake tool still exists, as the fake is destroyed
        // at the closing brace.
        host_.reset();
    }
}

}  // namespace
}  // namespace zolm::features
