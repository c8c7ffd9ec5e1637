/*
 * Runs the discovery of workflow chains on a Logic App site against a scripted az command and
 * checks the result, the exact calls made and the files left behind. A test describes its site as
 * a list of Deployed workflows, site() turns that into one scripted reply per expected command
 * line, and FakeAz answers from it and records the argument lists. Sandbox must be alive first,
 * because it points the environment variables that decide where cache and links files go at a
 * fresh folder. The later tests cover the parts discovery relies on: app-setting resolution,
 * hand-written links, the workspace behind them and the naming of cache folders.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "../support/fake_az.hpp"
#include "base/fnv1a.hpp"
#include "graph/links_file.hpp"
#include "records/activity_log.hpp"
#include "services/remote_chain.hpp"

namespace zolm::services {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using chain::EndpointRef;
using chain::WorkflowSummary;
using nlohmann::json;
using records::ChainDetail;
using records::StepDetail;
using records::UnlinkedWorkflow;
using testing::FakeAz;
using testing::read_file;
using testing::TempDir;
using testing::write_file;
using Argv = std::vector<std::string>;

constexpr const char* kSub = "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c";
constexpr const char* kRg = "rg-integration-prod";
constexpr const char* kSite = "la-orders-prod";
// Spells out the values of kSub, kRg and kSite once more. Change them together, or the scripted
// URLs no longer match the calls that discovery builds from the three constants.
const std::string kSitePath =
    "https://management.azure.com/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/"
    "resourceGroups/rg-integration-prod/providers/Microsoft.Web/sites/la-orders-prod";
// Has the shape of a connection string. It is served as a setting value so that the tests can
// check that it neither counts as a queue name nor turns up in a cache file.
const std::string kSecret =
    "Endpoint=sb://sb-orders.servicebus.windows.net/;SharedAccessKeyName=RootManageSharedAccessKey;"
    "ShdgruDjdmnmXeu=f5MllvR5PUqazL2igw4jj0PoiQ5f";

// The argument list has to equal the real call word for word, since it serves both to match a
// reply and to compare the recorded calls. The flag is a parameter because the listing is asked
// with --url and a definition with --uri.
Argv get(const std::string& url, const char* flag = "--url") {
    return {"rest", "--method", "GET", flag, url, "--output", "json"};
}
// Built at start-up from kSitePath, so it has to stay below that constant: globals of one source
// file are initialised in the order they are written.
const Argv kList = get(kSitePath +
                       "/hostruntime/runtime/webhooks/workflow/api/management/workflows"
                       "?api-version=2024-04-01");
const Argv kSettings = {"webapp",         "config", "appsettings",      "list",
                        "--subscription", kSub,     "--resource-group", kRg,
                        "--name",         kSite,    "--output",         "json"};
// Expects the name already percent-encoded as one URL segment. The workflow "a/b" is asked for as
// "a%2Fb"; passing the plain name would add a path level and match no call.
Argv fetch(const std::string& encoded_name) {
    return get(kSitePath + "/workflows/" + encoded_name + "?api-version=2023-12-01", "--uri");
}

// --- workflow definitions as the site serves them ---

json definition(json triggers, json actions = json::object()) {
    // A braced list becomes a JSON object here because its elements are pairs that start with a
    // string. An element of another shape would silently turn the object into an array.
    return {{"definition", {{"triggers", std::move(triggers)}, {"actions", std::move(actions)}}}};
}
// Names no HTTP method, yet the expected results show this trigger as "http:POST": that is what
// discovery reports when the method is absent.
json http() {
    return {{"manual", {{"type", "Request"}, {"kind", "Http"}}}};
}
json recurrence(const char* frequency) {
    return {{"Recurrence", {{"type", "Recurrence"}, {"recurrence", {{"frequency", frequency}}}}}};
}
// The queue stands both in the trigger's name and in its queueName parameter. Tests that leave
// trigger_names empty therefore still get the queue, from the fetched definition instead of the
// listing.
json reads(const std::string& queue) {
    return {{"When_messages_are_available_in_" + queue + "_(peek-lock)",
             {{"type", "ServiceProvider"},
              {"inputs",
               {{"parameters", {{"queueName", queue}}},
                {"serviceProviderConfiguration", {{"operationId", "peekLockQueueMessages"}}}}}}}};
}
// update() overwrites equal keys, so two sends merged under the default action name would leave
// one. Callers pass distinct action names, such as "A" and "B". The first argument is a copy and
// the caller's value stays as it was.
json merged(json first, const json& second) {
    first.update(second);
    return first;
}
// A send carries its queue in entityName, where the trigger built by reads() uses queueName. An
// edge between two workflows comes from equal values in these two differently named parameters.
json sends(const std::string& queue, const std::string& action = "Send_message") {
    return {{action,
             {{"type", "ServiceProvider"},
              {"inputs",
               {{"parameters", {{"entityName", queue}}},
                {"serviceProviderConfiguration", {{"operationId", "sendMessage"}}}}}}}};
}

// One workflow of the fake site: its name, the trigger names the listing gives, and its
// definition, or none when fetching it fails with `error`.
struct Deployed {
    std::string name;
    // Goes into the listing reply alone and need not agree with the definition. When the
    // definition cannot be fetched, these names are what is left to tell the queue.
    std::vector<std::string> trigger_names;
    std::optional<json> definition;
    std::string error = "ERROR: (WorkflowNotFound) The workflow could not be read.";
    // Takes its default from the member above, which works because name is declared, and so
    // initialised, first. Set it by hand for a name that needs escaping.
    std::string encoded = name;  // the name as one URL segment
};

using SettingPairs = std::vector<std::pair<std::string, std::string>>;
using Settings = std::optional<SettingPairs>;  // none: reading them fails

// Makes one reply for the listing, one for the settings and one per workflow, in that order. Tests
// rely on the definitions coming last when they replace a reply by position. The default settings
// are an empty list, which is a successful read of nothing, unlike an absent value.
json site(const std::vector<Deployed>& workflows, const Settings& settings = SettingPairs{}) {
    json listing = json::array();
    std::vector<json> list;
    for (const auto& w : workflows) {
        json triggers = json::object();
        // The listing gives triggers as an object keyed by name with empty bodies, so a trigger's
        // type or queue parameter cannot be learned from it.
        for (const auto& t : w.trigger_names)
            triggers[t] = json::object();
        listing.push_back({{"name", w.name}, {"triggers", triggers}});
    }
    list.push_back({{"argv", kList}, {"stdout_json", {{"value", listing}}}});
    // An absent value scripts a failing settings call, an empty list a call that succeeds with no
    // settings. Discovery goes on in both cases.
    if (settings) {
        json pairs = json::array();
        for (const auto& [name, value] : *settings)
            pairs.push_back({{"name", name}, {"value", value}, {"slotSetting", false}});
        list.push_back({{"argv", kSettings}, {"stdout_json", pairs}});
    } else {
        list.push_back(testing::failure(kSettings, "ERROR: (AuthorizationFailed) no access"));
    }
    for (const auto& w : workflows) {
        if (w.definition) {
            // The definition sits at properties, files, "workflow.json" in the reply. The cache
            // keeps that inner value without the wrapping, which is why a cached file equals the
            // dump of the Deployed definition.
            list.push_back({{"argv", fetch(w.encoded)},
                            {"stdout_json",
                             {{"properties", {{"files", {{"workflow.json", *w.definition}}}}}}}});
        } else {
            list.push_back(testing::failure(fetch(w.encoded), w.error));
        }
    }
    return testing::rules(list);
}

// HOME, the cache root and the local cache root in a fresh folder; an empty activity log.
class Sandbox {
  public:
    Sandbox() {
        for (const char* name : {"HOME", "ZOLM_MONITOR_HOME", "XDG_CACHE_HOME"}) {
            // The old value is copied into a string before setenv runs, since the pointer from
            // getenv may not outlive a change of the environment. An unset variable is kept as no
            // value, so that it can be told from one set to an empty string.
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", (dir_.path() / "home").c_str(), 1);
        ::setenv("ZOLM_MONITOR_HOME", root().c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (dir_.path() / "xdg").c_str(), 1);
        // The log is held outside this object. Events from an earlier test would otherwise be
        // counted where a test expects an empty log or exactly one event.
        records::clear_activity();
    }
    // Runs before dir_ is destroyed, so the variables stop pointing at the temporary folder before
    // it goes away. A variable that was unset at the start is unset again rather than left empty.
    ~Sandbox() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

    const fs::path& dir() const { return dir_.path(); }
    // Names the folder without creating it. A test can therefore tell from its existence whether
    // the code under test made it.
    fs::path root() const { return dir_.path() / "cache"; }
    // Subscription and site are joined by an underscore into one folder name, the same rule that
    // cache_dir() is checked against further down.
    fs::path folder() const { return root() / (std::string(kSub) + "_" + kSite); }

    // Every regular file below the cache root, relative to it.
    std::set<std::string> cache_files() const {
        std::set<std::string> files;
        std::error_code ec;
        // The error-code overloads keep a missing root from throwing: the loop then does not start
        // and the set stays empty. Folders are walked but not listed, so empty folders do not show
        // in the result.
        for (auto it = fs::recursive_directory_iterator(root(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file()) files.insert(fs::relative(it->path(), root()).string());
        }
        return files;
    }

  private:
    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// Leaves the time argument at its default. The test of definition ages calls
// discover_remote_chains directly, because it has to fix that time itself.
Result<RemoteChains> discover(std::string_view local_dir = "") {
    return discover_remote_chains(kSub, kRg, kSite, local_dir);
}

// The orders site: intake -(orders)-> process -(done)-> archive and legacy-sink; a nightly
// report on its own. intake's queue is an app-setting reference; legacy-sink's definition cannot
// be read, but its trigger name tells its queue.
const std::vector<Deployed> kOrdersSite = {
    {"orders-intake", {"manual"}, definition(http(), sends("@appsetting('SB_ORDERS')"))},
    {"orders-process",
     {"When_messages_are_available_in_orders_(peek-lock)"},
     definition(reads("orders"), sends("done"))},
    {"orders-archive",
     {"When_messages_are_available_in_done_(peek-lock)"},
     definition(reads("done"))},
    {"legacy-sink", {"When_messages_are_available_in_done_(peek-lock)"}, std::nullopt},
    {"nightly-report", {"Recurrence"}, definition(recurrence("Day"))},
};
// SB_ORDERS is what turns the reference in orders-intake into "orders" and so joins it to
// orders-process. SB_CONNECTION is referred to by no workflow of this site.
const Settings kOrdersSettings = SettingPairs{{"SB_ORDERS", "orders"}, {"SB_CONNECTION", kSecret}};

// A step holds the workflow, the link that leads to it and its own trigger; the first step has no
// link. legacy-sink stands before orders-archive although the site lists it later, and "done"
// before "orders" although it is used later: both are in name order, not in site or flow order.
const RemoteChains kOrdersChains = {
    {{"orders-intake",
      {{"orders-intake", "", "http:POST"},
       {"orders-process", "queue:orders", "queue:orders"},
       {"legacy-sink", "queue:done", "queue:done"},
       {"orders-archive", "queue:done", "queue:done"}},
      {"done", "orders"},
      {}}},
    {{"nightly-report", "recurrence:Day"}},
};

// Has to match the stored file byte for byte, because the stamp in the chains file is a hash of
// this text. One added space would give another stamp.
constexpr std::string_view kOrdersUnlinkedText =
    R"([{"name":"nightly-report","trigger_info":"recurrence:Day"}])";

// Takes one sandbox through four stages: a full discovery, an answer from the stored result, a
// rebuild from kept definitions, and a full discovery after the folder is deleted. The recorded
// calls add up across the stages, so later checks compare the tail of the list.
TEST(RemoteChains, DiscoversStoresAndReusesTheSiteResult) {
    Sandbox sandbox;
    FakeAz az(site(kOrdersSite, kOrdersSettings));

    auto first = discover();
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first.value(), kOrdersChains);
    // Seven calls: the listing, the settings, then five definitions in the order of the listing.
    // The order is part of the check.
    const std::vector<Argv> full = {kList,
                                    kSettings,
                                    fetch("orders-intake"),
                                    fetch("orders-process"),
                                    fetch("orders-archive"),
                                    fetch("legacy-sink"),
                                    fetch("nightly-report")};
    EXPECT_EQ(az.argvs(), full);

    // Compact, members in record order; a definition exactly as fetched.
    EXPECT_EQ(
        read_file(sandbox.folder() / "_chains.json"),
        R"([{"label":"orders-intake","steps":[)"
        R"({"workflow":"orders-intake","link_type":"","trigger_info":"http:POST"},)"
        R"({"workflow":"orders-process","link_type":"queue:orders","trigger_info":"queue:orders"},)"
        R"({"workflow":"legacy-sink","link_type":"queue:done","trigger_info":"queue:done"},)"
        R"({"workflow":"orders-archive","link_type":"queue:done","trigger_info":"queue:done"}],)"
        R"("queues":["done","orders"],"parallel_entries":[],)"
        R"("unlinked_stamp":")" +
            fmt::format("{:016x}", fnv1a_64(kOrdersUnlinkedText)) + R"("}])");
    EXPECT_EQ(read_file(sandbox.folder() / "_unlinked.json"), kOrdersUnlinkedText);
    EXPECT_EQ(read_file(sandbox.folder() / "definitions" / "orders-intake.json"),
              kOrdersSite[0].definition->dump());
    const std::string prefix = std::string(kSub) + "_" + kSite + "/";
    // legacy-sink has no definition file, since its fetch failed and a failure is not stored. That
    // is why the rebuild below asks for it again.
    EXPECT_EQ(sandbox.cache_files(),
              (std::set<std::string>{prefix + "_chains.json", prefix + "_unlinked.json",
                                     prefix + "definitions/nightly-report.json",
                                     prefix + "definitions/orders-archive.json",
                                     prefix + "definitions/orders-intake.json",
                                     prefix + "definitions/orders-process.json"}));

    // A stored result answers without any call, however the site changed.
    az.set_scenario(testing::rules({}));
    // The scenario now holds no replies, so a call could not be answered. The count staying at
    // seven shows that none was tried.
    auto cached = discover();
    ASSERT_TRUE(cached.ok()) << cached.error();
    EXPECT_EQ(cached.value(), kOrdersChains);
    EXPECT_EQ(az.argvs().size(), full.size());

    // Clearing the result keeps the young definitions: only the unreadable one is asked again.
    az.set_scenario(site(kOrdersSite, kOrdersSettings));
    clear_chain_cache(kSub, kSite);
    EXPECT_FALSE(fs::exists(sandbox.folder() / "_chains.json"));
    EXPECT_FALSE(fs::exists(sandbox.folder() / "_unlinked.json"));
    auto rebuilt = discover();
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error();
    EXPECT_EQ(rebuilt.value(), kOrdersChains);
    auto argvs = az.argvs();
    // Skips the first seven calls and leaves three. The listing and the settings are asked again
    // because they are not cached; four of the five definitions come from their files.
    EXPECT_EQ(std::vector<Argv>(argvs.begin() + full.size(), argvs.end()),
              (std::vector<Argv>{kList, kSettings, fetch("legacy-sink")}));

    // Clearing the folder fetches everything again.
    clear_cache_dir(kSub, kSite);
    EXPECT_FALSE(fs::exists(sandbox.folder()));
    EXPECT_TRUE(fs::exists(sandbox.root()));
    // Ten calls by now, seven from the first discovery and three from the rebuild. What follows
    // them has to be the complete set of seven again.
    const auto before = argvs.size();
    ASSERT_TRUE(discover().ok());
    argvs = az.argvs();
    EXPECT_EQ(std::vector<Argv>(argvs.begin() + before, argvs.end()), full);
}

TEST(RemoteChains, WhatCountsAsAStoredResult) {
    // Left without its closing brace on purpose: stamped() goes on with the stamp member and then
    // closes the object, while the case without a stamp adds the brace itself.
    const std::string chain_a = R"({"label":"a","steps":[],"queues":[],"parallel_entries":["b"])";
    const auto stamped = [&](std::string_view unlinked) {
        // The stamp is written as 16 hexadecimal digits, padded with zeros. A hash with leading
        // zeros printed without the padding would not equal the stored form.
        return "[" + chain_a + R"(,"unlinked_stamp":")" +
               fmt::format("{:016x}", fnv1a_64(unlinked)) + "\"}]";
    };
    const std::string x = R"([{"name":"x","trigger_info":""}])";
    // The stamp sits on a chain, so an empty chain list has nowhere to carry one and is accepted
    // only beside an empty unlinked list. There, extra whitespace does no harm: " []" still parses
    // as empty. Beside a stamped chain the unlinked text counts byte for byte, so the same list
    // with one trailing space is refused.
    const struct {
        std::string chains;
        std::optional<std::string> unlinked;
        std::optional<RemoteChains> cached;  // none: discovery runs (and here fails)
    } cases[] = {
        {"[]", "[]", RemoteChains{}},
        {"[]\n", " []", RemoteChains{}},
        {stamped("[]"), "[]", RemoteChains{{{"a", {}, {}, {"b"}}}, {}}},
        {stamped(x), x, RemoteChains{{{"a", {}, {}, {"b"}}}, {{"x", ""}}}},
        // Not one discovery's pair: a stamp of other unlinked text, none (an older copy's file),
        // unlinked workflows beside no chain, the unlinked file missing or unreadable.
        {stamped("[]"), x, std::nullopt},
        {stamped(x), "[]", std::nullopt},
        {stamped(x), x + " ", std::nullopt},
        {"[" + chain_a + "}]", "[]", std::nullopt},
        {"[]", x, std::nullopt},
        {"[]", std::nullopt, std::nullopt},
        {"[]", "{oops", std::nullopt},
        {"[] []", "[]", std::nullopt},
        {"{}", "[]", std::nullopt},
        {R"([{"label":"a"}])", "[]", std::nullopt},
        {"\xff[]", "[]", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chains + " / " + c.unlinked.value_or("(none)"));
        Sandbox sandbox;
        // The listing is scripted to fail, so a discovery that really runs ends at its first call
        // with a known error. That error tells a refused pair of files from an accepted one.
        FakeAz az(testing::rules({testing::failure(kList, "ERROR: (ResourceNotFound) gone\n")}));
        write_file(sandbox.folder() / "_chains.json", c.chains);
        if (c.unlinked) write_file(sandbox.folder() / "_unlinked.json", *c.unlinked);

        auto result = discover();
        // An accepted pair has to give the result with no call at all. A refused one leads to the
        // failing listing, whose text comes back with a prefix and without its trailing newline,
        // and the chains file is not touched.
        if (c.cached) {
            ASSERT_TRUE(result.ok()) << result.error();
            EXPECT_EQ(result.value(), *c.cached);
            EXPECT_TRUE(az.argvs().empty());
        } else {
            // The listing's error unchanged; the files as they were.
            EXPECT_EQ(result.ok() ? "" : result.error(),
                      "az rest error: ERROR: (ResourceNotFound) gone");
            EXPECT_EQ(read_file(sandbox.folder() / "_chains.json"), c.chains);
        }
    }
}

// A discovery killed between its two writes leaves one file of each discovery: such a pair is no
// stored result, whichever file is the newer, even when one of them holds an empty list.
TEST(RemoteChains, ResultFilesOfTwoDiscoveriesAreNoStoredResult) {
    Sandbox sandbox;
    // Drops nightly-report, the last entry and the site's one unlinked workflow. The second
    // discovery therefore finds the same chain but an empty unlinked list.
    const std::vector<Deployed> without_unlinked(kOrdersSite.begin(), kOrdersSite.end() - 1);
    const auto files_of = [&](const std::vector<Deployed>& workflows) {
        FakeAz az(site(workflows, kOrdersSettings));
        // Without this the second call would be answered from the result the first one stored, and
        // both pairs of files would be the same.
        clear_chain_cache(kSub, kSite);
        EXPECT_TRUE(discover().ok());
        return std::pair{read_file(sandbox.folder() / "_chains.json"),
                         read_file(sandbox.folder() / "_unlinked.json")};
    };
    const auto [chains_a, unlinked_a] = files_of(kOrdersSite);
    const auto [chains_b, unlinked_b] = files_of(without_unlinked);
    ASSERT_EQ(unlinked_b, "[]");
    // The chain itself is equal in both discoveries, so the stamp is what makes the two texts
    // differ. Without a difference the mixed pairs below would prove nothing.
    ASSERT_NE(chains_a, chains_b);

    const struct {
        std::string chains, unlinked;
        bool stored;
    } pairs[] = {{chains_a, unlinked_b, false},
                 {chains_b, unlinked_a, false},
                 {chains_a, unlinked_a, true},
                 {chains_b, unlinked_b, true}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.chains + " / " + pair.unlinked);
        write_file(sandbox.folder() / "_chains.json", pair.chains);
        write_file(sandbox.folder() / "_unlinked.json", pair.unlinked);
        // Serves the smaller site whichever pair is on disk. A refused pair is therefore replaced
        // by chains_b and unlinked_b, which the checks below expect.
        FakeAz az(site(without_unlinked, kOrdersSettings));
        const auto result = discover();
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(az.argvs().empty(), pair.stored);
        if (!pair.stored) {
            // Discovered again: the files are one pair once more.
            EXPECT_EQ(read_file(sandbox.folder() / "_chains.json"), chains_b);
            EXPECT_EQ(read_file(sandbox.folder() / "_unlinked.json"), unlinked_b);
        }
    }
}

// Exactly 3600 seconds still counts as young, and half a second more does not, so the age must not
// be cut to whole seconds before it is compared. A file dated in the future is reused as well.
TEST(RemoteChains, DefinitionsAreReusedForAnHourFromTheirModification) {
    const std::vector<Deployed> workflows = {
        {"sender", {"manual"}, definition(http(), sends("jobs"))},
        {"receiver", {}, definition(reads("jobs"))},
    };
    const struct {
        std::chrono::nanoseconds age;
        bool fetched;
    } cases[] = {
        {-10min, false},  // modified in the future
        {0s, false},     {3600s, false}, {3600s + 500ms, true}, {3601s, true},
    };
    // Taken once and used both to date the file and as the time given to discovery. With two clock
    // readings the case at exactly 3600 seconds would depend on how fast the test runs.
    const auto now = fs::file_time_type::clock::now();
    for (const auto& c : cases) {
        Sandbox sandbox;
        FakeAz az(site(workflows));
        const auto file = sandbox.folder() / "definitions" / "sender.json";
        // Equal to what the site serves, so discovery succeeds in the same way whether the file is
        // reused or not. The difference shows in the recorded calls.
        write_file(file, definition(http(), sends("jobs")).dump());
        fs::last_write_time(file, now - c.age);

        auto result = discover_remote_chains(kSub, kRg, kSite, "", now);
        ASSERT_TRUE(result.ok()) << result.error();
        const auto argvs = az.argvs();
        const bool fetched = std::find(argvs.begin(), argvs.end(), fetch("sender")) != argvs.end();
        EXPECT_EQ(fetched, c.fetched) << c.age.count();
        // receiver has no cached file and must be fetched in each case, which shows that discovery
        // ran and did not answer from a stored result.
        EXPECT_EQ(std::find(argvs.begin(), argvs.end(), fetch("receiver")) != argvs.end(), true);
        if (c.fetched) {
            // The fetched definition is written back, which renews its modification time and
            // starts the hour again.
            EXPECT_GT(fs::last_write_time(file), now);
        }
    }
}

TEST(RemoteChains, UnreadableDefinitionsFallBackToQueueTriggerNamesOrAreReportedInGroups) {
    // Two lines, because errors are grouped by their first line. The failures of a, b, c and f
    // differ at most after the line break, so they form one group of four.
    const std::string denied =
        "ERROR: (AuthorizationFailed) The client does not have authorization\nCorrelation: 1";
    const std::vector<Deployed> workflows = {
        {"a", {"manual"}, std::nullopt, denied},
        {"e", {"Recurrence"}, std::nullopt, "  ERROR: (NotFound) Not Found  \n"},
        {"b", {}, std::nullopt, denied},
        {"c", {}, std::nullopt, denied + "2"},
        {"f",
         {"When_messages_are_available_in__(peek-lock)"},
         std::nullopt,
         "ERROR: (AuthorizationFailed) The client does not have authorization\r\nCorrelation: 3"},
    };
    Sandbox sandbox;
    FakeAz az(site(workflows));
    auto result = discover();
    // The trigger of f starts like a queue trigger but has nothing between prefix and suffix, so
    // it yields no queue and f counts as unreadable. The larger group shows three names and then
    // "+1 more". The error of e loses its surrounding blanks.
    EXPECT_EQ(result.ok() ? "" : result.error(),
              "Fetched 5 workflow(s) but none could be parsed.\n"
              "Errors:\n"
              "  4 workflow(s): ERROR: (AuthorizationFailed) The client does not have "
              "authorization\n"
              "    e.g. a, b, c, +1 more\n"
              "  1 workflow(s): ERROR: (NotFound) Not Found\n"
              "    e.g. e");
    EXPECT_FALSE(fs::exists(sandbox.folder() / "_chains.json"));

    // The prefix is matched with its case and at most one suffix is taken off the end, so
    // "a_(peek-lock)_(receive-and-delete)" leaves "a_(peek-lock)". If nothing is left, there is no
    // queue rather than an empty one.
    const struct {
        const char* trigger;
        std::optional<std::string> queue;
    } names[] = {
        {"When_messages_are_available_in_orders_(peek-lock)", "orders"},
        {"When_messages_are_available_in_orders_(receive-and-delete)", "orders"},
        {"When_messages_are_available_in_orders", "orders"},
        {"When_messages_are_available_in_a_(peek-lock)_(receive-and-delete)", "a_(peek-lock)"},
        {"When_messages_are_available_in__(peek-lock)", std::nullopt},
        {"When_messages_are_available_in_", std::nullopt},
        {"When_messages_are_available_in", std::nullopt},
        {"when_messages_are_available_in_orders", std::nullopt},
        {"manual", std::nullopt},
    };
    for (const auto& n : names)
        EXPECT_EQ(queue_from_trigger_name(n.trigger), n.queue) << n.trigger;
    // Names that tell no queue are dropped, and the others keep their order.
    EXPECT_EQ(queue_triggers_from_names({"manual", "When_messages_are_available_in_x",
                                         "When_messages_are_available_in_y_(peek-lock)"}),
              (std::vector<EndpointRef>{{"queue", "x"}, {"queue", "y"}}));
}

TEST(RemoteChains, ADefinitionNestedBeyondTheBoundIsReportedAsUnreadable) {
    // Copying or writing such a value recursively would overflow the stack; the scan copes.
    const std::size_t depth = 100'000;
    // Put together as text, so that the test itself does not have to build, copy or dump a JSON
    // value this deep.
    const std::string deep = R"({"properties":{"files":{"workflow.json":{"definition":)" +
                             std::string(depth, '[') + std::string(depth, ']') + "}}}}";
    json scenario = site({{"sender", {"manual"}, definition(http(), sends("jobs"))},
                          {"receiver", {}, definition(reads("jobs"))},
                          {"deep", {}, std::nullopt}});
    for (auto& rule : scenario["rules"]) {
        // site() scripted a failing fetch for "deep", as it has no definition. This swaps that
        // reply for one that succeeds with the deep text.
        if (rule["argv"] == fetch("deep")) rule = testing::answer(fetch("deep"), deep);
    }
    {
        Sandbox sandbox;
        FakeAz az(scenario);
        const auto result = discover();
        ASSERT_TRUE(result.ok()) << result.error();
        // One definition beyond the bound does not fail the whole discovery: sender and receiver
        // still form their chain, and nothing is cached for the deep one.
        EXPECT_EQ(result->chains.size(), 1u);
        EXPECT_FALSE(fs::exists(sandbox.folder() / "definitions" / "deep.json"));
    }
    // Alone, it is reported with the bound.
    scenario = site({{"deep", {}, std::nullopt}});
    // The last reply is the one for "deep", because site() adds the definitions after the listing
    // and the settings and there is a single workflow here.
    scenario["rules"].back() = testing::answer(fetch("deep"), deep);
    Sandbox sandbox;
    FakeAz az(scenario);
    const auto failed = discover();
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(
        failed.error().find("1 workflow(s): the definition is nested deeper than 1000 levels"),
        std::string::npos)
        << failed.error();
}

TEST(RemoteChains, SitesWithoutChains) {
    {
        Sandbox sandbox;
        FakeAz az(site({}));
        auto result = discover();
        EXPECT_EQ(result.ok() ? "" : result.error(),
                  "No workflows found in Logic App 'la-orders-prod'.\n"
                  "Check that the app is running and you have access.");
    }
    {
        // Workflows without edges: an error listing the graph; no result stored, the
        // definitions are.
        Sandbox sandbox;
        // x sends to q1, which no workflow reads, and y neither reads nor sends a queue. Both
        // parse, but no edge comes out, which is an error and not an empty result.
        FakeAz az(site({{"x", {"manual"}, definition(http(), sends("q1"))},
                        {"y", {"Recurrence"}, definition(recurrence("Hour"))}}));
        auto result = discover();
        EXPECT_EQ(result.ok() ? "" : result.error(),
                  "2 workflow(s) parsed but no chains found (no matching queue sender→receiver).\n"
                  "Workflow graph:\n"
                  "  x → triggers:[http:POST] sends:[queue:q1]\n"
                  "  y → triggers:[recurrence:Hour] sends:[]\n"
                  "Tip: queue names using @appsetting('VAR') must resolve to the same value on "
                  "sender and receiver.");
        // Nothing is stored for the failed discovery, so the next one asks the site again. The
        // definitions are kept and spare it the fetches while they are young.
        EXPECT_FALSE(fs::exists(sandbox.folder() / "_chains.json"));
        EXPECT_TRUE(fs::exists(sandbox.folder() / "definitions" / "x.json"));
    }
    {
        // Every workflow on a cycle: no chain at all is a stored result.
        Sandbox sandbox;
        // a reads q1 and sends q2, b reads q2 and sends q1. There are edges, so this is no error,
        // but both workflows have a sender before them and no chain has a place to start.
        FakeAz az(site({{"a", {}, definition(reads("q1"), sends("q2"))},
                        {"b", {}, definition(reads("q2"), sends("q1"))}}));
        auto result = discover();
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), RemoteChains{});
        EXPECT_EQ(read_file(sandbox.folder() / "_chains.json"), "[]");
        EXPECT_EQ(read_file(sandbox.folder() / "_unlinked.json"), "[]");
    }
}

TEST(RemoteChains, AppSettingReferencesResolveOnlyToEntityNames) {
    const azure::SettingMap settings = {{"SB_QUEUE", "orders"},
                                        {"SB_PATH", "billing/invoices.v2"},
                                        {"SB_CONNECTION", kSecret},
                                        {"SB_KEY", "c2VjcmV0LWtleQ=="},
                                        {"SB_VAULT", "@Microsoft.KeyVault(SecretUri=https://v/)"},
                                        {"SB_BLANK", ""},
                                        {"SB_SPACED", " orders"}};
    // The reference has to fill the whole text: a leading blank or trailing characters leave it as
    // it is. Setting names are matched with their case. In "@appsetting(')" the one quote cannot
    // be both the opening and the closing one.
    const struct {
        const char* detail;
        const char* resolved;
    } cases[] = {
        {"@{appsetting('SB_QUEUE')}", "orders"},
        {"@appsetting('SB_QUEUE')", "orders"},
        {"@{appsetting(\"SB_QUEUE\")}", "orders"},
        {"@appsetting(\"SB_QUEUE\")", "orders"},
        {"@appsetting('SB_PATH')", "billing/invoices.v2"},
        {"@{appsetting('SB_MISSING')}", "@{appsetting('SB_MISSING')}"},
        {"@{appsetting('sb_queue')}", "@{appsetting('sb_queue')}"},
        {" @appsetting('SB_QUEUE')", " @appsetting('SB_QUEUE')"},
        {"@appsetting('SB_QUEUE')\")", "@appsetting('SB_QUEUE')\")"},
        {"@appsetting(')", "@appsetting(')"},
        // Values that cannot be queue names stay behind their reference.
        {"@appsetting('SB_CONNECTION')", "@appsetting('SB_CONNECTION')"},
        {"@appsetting('SB_KEY')", "@appsetting('SB_KEY')"},
        {"@appsetting('SB_VAULT')", "@appsetting('SB_VAULT')"},
        {"@appsetting('SB_BLANK')", "@appsetting('SB_BLANK')"},
        {"@appsetting('SB_SPACED')", "@appsetting('SB_SPACED')"},
    };
    for (const auto& c : cases) {
        // Puts the same text into three lists. The first two are resolved, while the invoke
        // endpoint in the third keeps its text even when the setting exists.
        std::vector<WorkflowSummary> summaries = {
            {"w", {{"queue", c.detail}}, {{"queue", c.detail}}, {{"invoke", c.detail}}}};
        resolve_app_setting_references(summaries, settings);
        EXPECT_EQ(
            summaries[0],
            (WorkflowSummary{
                "w", {{"queue", c.resolved}}, {{"queue", c.resolved}}, {{"invoke", c.detail}}}))
            << c.detail;
    }

    // Through discovery (a send written with "@{" is no send to the scan, a trigger's queue name
    // is): the queue name lands in the result; the connection string nowhere.
    const std::vector<Deployed> workflows = {
        {"sender",
         {"manual"},
         definition(http(), merged(sends("@appsetting('SB_QUEUE')", "A"),
                                   sends("@appsetting('SB_CONNECTION')", "B")))},
        {"receiver", {}, definition(reads("@{appsetting('SB_QUEUE')}"))},
    };
    const std::vector<std::pair<std::string, std::string>> pairs(settings.begin(), settings.end());
    {
        Sandbox sandbox;
        FakeAz az(site(workflows, pairs));
        auto result = discover();
        ASSERT_TRUE(result.ok()) << result.error();
        // The second send stays "@appsetting('SB_CONNECTION')" because its value is no entity
        // name. No workflow reads a queue of that name, so it does not appear among the queues of
        // the chain.
        EXPECT_EQ(result.value().chains.at(0).queues, std::vector<std::string>{"orders"});
        for (const auto& file : sandbox.cache_files()) {
            // Searches the contents of the stored definitions too. They hold the reference as it
            // was written, not the value behind it.
            EXPECT_EQ(read_file(sandbox.root() / file).find("SharedAccessKey"), std::string::npos)
                << file;
        }
        EXPECT_TRUE(records::activity_snapshot().empty());
    }
    {
        // Settings that cannot be read resolve nothing, silently; no chain then.
        Sandbox sandbox;
        // Without settings the two sides stay different texts, "@appsetting('SB_QUEUE')" and
        // "@{appsetting('SB_QUEUE')}", and so do not match. The error text shows the references
        // themselves.
        FakeAz az(site(workflows, std::nullopt));
        auto result = discover();
        ASSERT_FALSE(result.ok());
        EXPECT_NE(result.error().find(
                      "  sender → triggers:[http:POST] "
                      "sends:[queue:@appsetting('SB_QUEUE'),queue:@appsetting('SB_CONNECTION')]\n"
                      "  receiver → triggers:[queue:@{appsetting('SB_QUEUE')}] sends:[]\n"),
                  std::string::npos)
            << result.error();
        EXPECT_TRUE(records::activity_snapshot().empty());
    }

    const struct {
        const char* value;
        bool entity;
    } names[] = {{"orders", true},
                 {"a", true},
                 {"orders-v2.dlq_1", true},
                 {"billing/invoices", true},
                 {"", false},
                 {"-orders", false},
                 {"orders.", false},
                 {"or ders", false},
                 {"orders;x", false},
                 {"c2VjcmV0LWtleQ==", false},
                 {"ordérs", false},
                 {"a+b", false}};
    // Letters and digits may be joined by dots, dashes, underscores and slashes, but in these
    // cases a name may not start with a dash or end with a dot. Characters such as "=", ";" and
    // "+" rule a value out, which keeps keys and connection strings behind their references.
    for (const auto& n : names)
        EXPECT_EQ(looks_like_entity_name(n.value), n.entity) << n.value;
    // The length bound is inclusive: 260 characters pass and 261 do not.
    EXPECT_TRUE(looks_like_entity_name(std::string(260, 'q')));
    EXPECT_FALSE(looks_like_entity_name(std::string(261, 'q')));
}

TEST(RemoteChains, HandWrittenLinksAndTheirStaleLines) {
    const std::vector<Deployed> workflows = {
        {"orders-intake", {"manual"}, definition(http(), sends("orders"))},
        {"orders-process", {}, definition(reads("orders"))},
        {"nightly-report", {"Recurrence"}, definition(recurrence("Day"))},
    };
    // The hand-written label becomes the link of the step and is not added to the queues.
    // nightly-report keeps its own trigger and, now that it is linked, leaves the unlinked list
    // empty.
    const RemoteChains linked = {{{"orders-intake",
                                   {{"orders-intake", "", "http:POST"},
                                    {"orders-process", "queue:orders", "queue:orders"},
                                    {"nightly-report", "report-feed", "recurrence:Day"}},
                                   {"orders"},
                                   {}}},
                                 {}};
    {
        // Without a local folder the site's made-up workspace names the links file.
        Sandbox sandbox;
        FakeAz az(site(workflows));
        // This path need not exist on disk. It serves as the key from which the location of the
        // links file is derived, so it has to be built just as discovery builds it.
        const fs::path workspace = fs::path("/remote") / kSub / kSite;
        ASSERT_FALSE(chain::save_links(workspace,
                                       "# hand-offs the definitions cannot show\n"
                                       "orders-process->nightly-report:report-feed\n"
                                       "ghost->orders-intake\n"
                                       "not a link\n"));
        ::testing::internal::CaptureStderr();
        auto result = discover();
        // Ends the capture before the first assertion that can leave the test. Otherwise a failure
        // would leave stderr redirected for the tests after it.
        const std::string stderr_text = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), linked);
        EXPECT_EQ(
            stderr_text,
            "[zolm-chain links] Link references unknown workflow 'ghost': "
            "ghost->orders-intake\n"
            "[zolm-chain links] Malformed link (expected Source->Target:label): not a link\n");

        const auto events = records::activity_snapshot();
        // Two skipped lines give one event, which counts both the unknown workflow and the
        // malformed line. The comment line at the top of the links file is not counted.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].level, records::ActivityLevel::Warn);
        EXPECT_EQ(events[0].action, "Stale chain links skipped");
        EXPECT_EQ(events[0].target, "2 link(s) reference unknown or malformed workflows");
        EXPECT_EQ(events[0].detail,
                  "These links in " + chain::links_path(workspace).string() +
                      " do not name workflows deployed in la-orders-prod, so they were ignored "
                      "rather than polled:\nghost->orders-intake\nnot a link");
    }
    {
        // A local folder's "logic_apps": its old ".zolm-chain" moves to the tool folder.
        Sandbox sandbox;
        FakeAz az(site(workflows));
        const fs::path workspace = sandbox.dir() / "project" / "logic_apps";
        write_file(workspace / ".zolm-chain", "orders-process->nightly-report:report-feed\n");
        ::testing::internal::CaptureStderr();
        auto result = discover((sandbox.dir() / "project").string());
        const std::string stderr_text = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value(), linked);
        EXPECT_EQ(stderr_text, "[zolm-chain links] Migrated repo " +
                                   (workspace / ".zolm-chain").string() + " to tool home " +
                                   chain::links_path(workspace).string() +
                                   " — the repo copy can be deleted.\n");
        // The move is told on stderr alone. The activity log stays empty, since no link was
        // skipped.
        EXPECT_TRUE(records::activity_snapshot().empty());
    }
}

TEST(RemoteChains, LinksWorkspace) {
    TempDir dir;
    const fs::path both = dir.path() / "both";
    const fs::path dashed = dir.path() / "dashed";
    const fs::path plain = dir.path() / "plain";
    fs::create_directories(both / "logic_apps");
    fs::create_directories(both / "logic-apps");
    fs::create_directories(dashed / "logic-apps");
    fs::create_directories(plain);
    // A link whose name merely begins like the folder looked for. It must not be taken for it, so
    // the plain folder itself is the workspace.
    fs::create_symlink(dir.path() / "nowhere", plain / "logic-apps-not");
    // Without a local folder both names become path components, so an empty one, "..", or one with
    // a slash or backslash gives no workspace. With a local folder, "logic_apps" wins over
    // "logic-apps", and the folder itself is used when it has neither.
    const struct {
        std::string sub, app, local;
        std::optional<fs::path> workspace;
    } cases[] = {
        {kSub, kSite, "", fs::path("/remote") / kSub / kSite},
        {kSub, "../../tmp/elsewhere", "", std::nullopt},
        {"..", kSite, "", std::nullopt},
        {kSub, "a\\b", "", std::nullopt},
        {"", kSite, "", std::nullopt},
        {kSub, "../x", both.string(), both / "logic_apps"},  // names play no part then
        {kSub, kSite, dashed.string(), dashed / "logic-apps"},
        {kSub, kSite, plain.string(), plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(links_workspace(c.sub, c.app, c.local), c.workspace) << c.app << " " << c.local;
}

TEST(ChainCache, FolderNamesStayOneComponentBelowTheRoot) {
    Sandbox sandbox;
    // Each part is judged by itself, not the joined name: a site called ".." is refused although
    // the joined name would not be "..". An empty part is accepted here, unlike in
    // links_workspace(). The explicit length keeps the zero byte inside the string, which would
    // otherwise end at "a".
    const struct {
        std::string sub, app;
        bool usable;
    } cases[] = {
        {kSub, kSite, true},
        {kSub, "", true},
        {"", kSite, true},
        {kSub, "..", false},
        {"..", kSite, false},
        {kSub, ".", false},
        {kSub, "../../victim", false},
        {kSub, "a/b", false},
        {kSub, "a\\b", false},
        {kSub, std::string("a\0b", 3), false},
        {kSub, "a\nb", false},
        {"sub\x7f", kSite, false},
    };
    for (const auto& c : cases) {
        const auto folder = cache_dir(c.sub, c.app);
        EXPECT_EQ(folder.has_value(), c.usable) << c.app;
        if (folder) {
            EXPECT_EQ(*folder, sandbox.root() / (c.sub + "_" + c.app));
            // Asking for the folder also creates it, together with the root. The check after the
            // loop shows that no file comes with it.
            EXPECT_TRUE(fs::is_directory(*folder));
        }
    }
    EXPECT_EQ(sandbox.cache_files(), std::set<std::string>{});

    // The recursive delete takes the site folder only, never what a crafted name points at.
    write_file(sandbox.dir() / "victim" / "keep.txt", "x");
    // Makes "sub_x" a real folder, so that the name below would resolve if it were used: from the
    // root, "sub_x/../../victim" climbs out and ends at the victim folder. Without it the path
    // might fail to resolve and the check would pass for the wrong reason.
    write_file(sandbox.root() / "sub_x" / "keep.txt", "x");
    write_file(sandbox.folder() / "_chains.json", "[]");
    write_file(sandbox.root() / "eg_topics.json", "{}");
    clear_cache_dir("sub", "x/../../victim");
    clear_cache_dir("..", "");
    clear_chain_cache("sub", "x/../../victim");
    EXPECT_TRUE(fs::exists(sandbox.dir() / "victim" / "keep.txt"));
    EXPECT_TRUE(fs::exists(sandbox.root() / "sub_x" / "keep.txt"));
    clear_cache_dir(kSub, kSite);
    EXPECT_FALSE(fs::exists(sandbox.folder()));
    EXPECT_TRUE(fs::exists(sandbox.root() / "sub_x" / "keep.txt"));
    // Lies in the root beside the site folders, so clearing one site must leave it alone.
    EXPECT_TRUE(fs::exists(sandbox.root() / "eg_topics.json"));

    // Without ZOLM_MONITOR_HOME the local cache root holds the folders.
    ::unsetenv("ZOLM_MONITOR_HOME");
    EXPECT_EQ(cache_dir(kSub, kSite),
              sandbox.dir() / "xdg" / "zolm-monitor" / (std::string(kSub) + "_" + kSite));
}

TEST(ChainCache, WorkflowNamesNeverReachTheResultFiles) {
    // Workflows named like the result files, and names that are no plain file name.
    const std::vector<Deployed> workflows = {
        {"_chains", {"manual"}, definition(http(), sends("q"))},
        {"_unlinked", {}, definition(reads("q"), sends("r"))},
        {"a/b", {}, definition(reads("r")), "", "a%2Fb"},
        {"..", {"Recurrence"}, definition(recurrence("Week")), "", "%2E%2E"},
    };
    // Although two workflows share their names with the result files and two have names unfit for
    // a file, the chain and the unlinked list come out as for ordinary names.
    const RemoteChains expected = {{{"_chains",
                                     {{"_chains", "", "http:POST"},
                                      {"_unlinked", "queue:q", "queue:q"},
                                      {"a/b", "queue:r", "queue:r"}},
                                     {"q", "r"},
                                     {}}},
                                   {{"..", "recurrence:Week"}}};
    Sandbox sandbox;
    FakeAz az(site(workflows));
    auto first = discover();
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first.value(), expected);
    const std::string prefix = std::string(kSub) + "_" + kSite + "/";
    // The definitions have a folder of their own, so "_chains.json" can exist twice without a
    // clash. "a/b" and ".." get no definition file; they are used for the result but not cached.
    EXPECT_EQ(sandbox.cache_files(),
              (std::set<std::string>{prefix + "_chains.json", prefix + "_unlinked.json",
                                     prefix + "definitions/_chains.json",
                                     prefix + "definitions/_unlinked.json"}));

    auto cached = discover();
    ASSERT_TRUE(cached.ok()) << cached.error();
    EXPECT_EQ(cached.value(), expected);

    // The rebuild reads "_chains" from its own definition file; the other two are fetched.
    clear_chain_cache(kSub, kSite);
    const auto before = az.argvs().size();
    auto rebuilt = discover();
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error();
    EXPECT_EQ(rebuilt.value(), expected);
    const auto argvs = az.argvs();
    // Four calls: the listing, the settings and the two definitions that have no file. Reading the
    // result file in place of the definition of "_chains" would break the rebuilt chain.
    EXPECT_EQ(std::vector<Argv>(argvs.begin() + before, argvs.end()),
              (std::vector<Argv>{kList, kSettings, fetch("a%2Fb"), fetch("%2E%2E")}));
}

TEST(ChainCache, UnsafeOrUnwritableCacheStillDiscovers) {
    const std::vector<Deployed> workflows = {
        {"sender", {"manual"}, definition(http(), sends("jobs"))},
        {"receiver", {}, definition(reads("jobs"))},
    };
    {
        // A site name that would lead out of the root: no cache file at all, no links file.
        Sandbox sandbox;
        json scenario = site(workflows);
        const std::string crafted_path =
            "https://management.azure.com/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/"
            "resourceGroups/rg-integration-prod/providers/Microsoft.Web/sites/..%2F..%2Fescape";
        // site() scripts its replies for kSite, so the site name is swapped in each command line
        // afterwards. Within a URL it appears percent-encoded, while the settings call passes it
        // plain as a word of its own.
        for (auto& rule : scenario["rules"]) {
            for (auto& word : rule["argv"]) {
                auto text = word.get<std::string>();
                if (text.starts_with(kSitePath))
                    word = crafted_path + text.substr(kSitePath.size());
                if (text == kSite) word = "../../escape";
            }
        }
        FakeAz az(scenario);
        auto result = discover_remote_chains(kSub, kRg, "../../escape", "");
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value().chains.size(), 1u);
        // Not even the cache root is made, since the name is refused before a folder is created.
        // The four calls checked below are the listing, the settings and two definitions.
        EXPECT_FALSE(fs::exists(sandbox.root()));
        EXPECT_FALSE(fs::exists(sandbox.dir() / "escape"));
        EXPECT_EQ(az.argvs().size(), 4u);
    }
    {
        // A root that cannot be a folder: the result all the same.
        Sandbox sandbox;
        // A plain file stands where the root folder should be, so no folder can be created below
        // it. Failing to store must not fail the discovery.
        write_file(sandbox.root(), "not a folder");
        FakeAz az(site(workflows));
        auto result = discover();
        ASSERT_TRUE(result.ok()) << result.error();
        EXPECT_EQ(result.value().chains.size(), 1u);
    }
}

}  // namespace
}  // namespace zolm::services
