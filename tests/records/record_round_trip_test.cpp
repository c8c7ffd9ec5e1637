// Every record written and read back equal, plus the cases that belong to single records.

#include <gtest/gtest.h>

#include "records/account_records.hpp"
#include "records/activity_log.hpp"
#include "records/az_config.hpp"
#include "records/chain_health.hpp"
#include "records/chain_records.hpp"
#include "records/event_grid.hpp"
#include "records/function_app.hpp"
#include "records/request_records.hpp"
#include "records/resource_health.hpp"

namespace zolm::records {
namespace {

// Texts that exercise the escapes and raw UTF-8.
const std::string kOdd = "q\"b\\s\ttab\nline \x1f \xC3\xA9 \xE2\x80\x94 \xF0\x9F\x9A\x80";

// Writes the value, reads it back and writes it once more, in both styles. T needs operator== and
// support in read_json and write_json. Equality shows that no field is lost; the second text shows
// that the form is stable too.
template <class T>
void expect_round_trip(const T& value) {
    for (auto style : {JsonStyle::Pretty, JsonStyle::Compact}) {
        const auto text = write_json(value, style);
        auto back = read_json<T>(text);
        // A failed read leaves this function, because value() below needs a result. The other
        // style is then skipped, but the calling test goes on with its next record.
        ASSERT_TRUE(back.ok()) << back.error() << "\n" << text;
        EXPECT_EQ(back.value(), value) << text;
        // Compared character for character, so a change of key order or number form shows up even
        // where operator== sees no difference.
        EXPECT_EQ(write_json(back.value(), style), text);
    }
}

TEST(RecordRoundTrip, EveryRecord) {
    // Positional initialisation follows the declaration order. The fields are strings, so
    // reordering AzConfig would still compile and quietly move kOdd to another field.
    expect_round_trip(AzConfig{"s", "rg", "app", "", "t", kOdd, "/w", "cfg", "https://dev", "p"});
    expect_round_trip(std::vector<AzConfig>{
        {},
        AzConfig{
            .subscription = "a", .resource_group = "b", .app_name = "c", .sb_namespace = "d"}});
    // The second element is a default chain, whose empty label and lists have to come back as
    // empty rather than fail as missing.
    expect_round_trip(std::vector<ChainDetail>{
        {kOdd, {{kOdd, "", "http:x"}, {"B", "queue:q1", ""}}, {"q1", "q2"}, {"C"}}, {}});
    expect_round_trip(std::vector<UnlinkedWorkflow>{{kOdd, "timer:5m"}});
    // Here kOdd is a map key, so the escaping of keys is covered as well as that of values. The
    // second chain has no success rate, which must stay distinct from 0.
    expect_round_trip(HealthSnapshot{{{"A", {66.5, -3, 1, 2}}, {kOdd, {std::nullopt, 0, 0, 0}}},
                                     {{"A", 17}, {kOdd, 0}}});
    // Chain B has no points and must survive as an empty list instead of vanishing. The point
    // without a rate also has time 0 and a negative count.
    expect_round_trip(
        HistorySnapshot{{{"A", {{1, 100.0, 1, 2, 3}, {0, std::nullopt, -1, 0, 0}}}, {"B", {}}}});
    expect_round_trip(ActivityEvent{"12:00:01", -5, ActivityLevel::Warn, kOdd, "", "a\nb"});
    expect_round_trip(AzAccount{"n", "i", "t"});
    expect_round_trip(AzSubscription{"i", kOdd});
    expect_round_trip(LogicAppSite{"n", "rg"});
    expect_round_trip(LatestJson{"0.3.19", "v0.3.19"});
    expect_round_trip(ApimConfig{"rg", "svc"});
    // Two headers share the name A. Both must come back in their order, which a map keyed by
    // header name could not do.
    expect_round_trip(SavedRequest{"POST", "https://x/y?z=1", {{"A", "1"}, {"A", "2"}}, kOdd});
    expect_round_trip(SavedRequest{"GET", "", {}, ""});
    expect_round_trip(
        ResourceHealthSnapshot{{{"n", "Microsoft.Web/sites", "Running", "Available", 9}}, 10});
    // The time is the largest 64-bit unsigned value: a reader going through a signed integer or a
    // double would change it. The name f1 appears twice in the functions list, so the pairs may
    // not be merged by key.
    expect_round_trip(FunctionsSnapshot{{{"f1", "Running", "rg", ""}},
                                        {{"f1", {{"Fn", "dotnet", true}}}, {"f1", {}}},
                                        "",
                                        {{"f1", {{"Fn", -1, 2, "2026-01-01T00:00:00Z"}}}},
                                        18446744073709551615ull,
                                        {{"f2", "ERROR: (AuthorizationFailed) denied"}}});
    // The record above holds an empty app_insights_name and this default one holds none, so the
    // two together show that the states do not collapse into each other.
    expect_round_trip(FunctionsSnapshot{});
    expect_round_trip(EgCache{
        {{{"t", "/id", ""}, {{"s", "ServiceBusQueue", "q", {{"Subject", "BeginsWith", {"/a"}}}}}}},
        {{{"st", "/sid", "/src", "Microsoft.Storage.StorageAccounts"}, {}}}});
}

// Fixes the exact text of the profile list: key order, two spaces of indent, empty fields written
// out as "", and no line feed at the end. Changing any of these changes the file users already
// have.
TEST(RecordForms, ProfileListIsPrettyWithAllTenKeys) {
    const auto text = write_json(
        std::vector<AzConfig>{AzConfig{
            .subscription = "s", .resource_group = "rg", .app_name = "app", .sb_namespace = "ns"}},
        JsonStyle::Pretty);
    EXPECT_EQ(text,
              "[\n  {\n    \"subscription\": \"s\",\n    \"resource_group\": \"rg\",\n"
              "    \"app_name\": \"app\",\n    \"sb_namespace\": \"ns\",\n    \"tenant\": \"\",\n"
              "    \"label\": \"\",\n    \"local_dir\": \"\",\n    \"app_config_store\": \"\",\n"
              "    \"devops_org\": \"\",\n    \"devops_project\": \"\"\n  }\n]");
    // An empty list stays on one line even in the pretty style.
    EXPECT_EQ(write_json(std::vector<AzConfig>{}, JsonStyle::Pretty), "[]");
    EXPECT_EQ(write_json(AzConfig{}, JsonStyle::Compact),
              R"({"subscription":"","resource_group":"","app_name":"","sb_namespace":"",)"
              R"("tenant":"","label":"","local_dir":"","app_config_store":"","devops_org":"",)"
              R"("devops_project":""})");
}

// Sets how strict reading is: sb_namespace may be empty but must be present, the six keys after it
// may be left out, null does not stand for absent, and a key may not appear twice.
TEST(RecordForms, ProfileReadingCases) {
    EXPECT_TRUE(
        deserialize_profile_list(
            R"([{"subscription":"s","resource_group":"r","app_name":"a","sb_namespace":""}])")
            .ok());
    auto no_ns =
        deserialize_profile_list(R"([{"subscription":"s","resource_group":"r","app_name":"a"}])");
    ASSERT_FALSE(no_ns.ok());
    EXPECT_EQ(no_ns.error(), "missing field `sb_namespace`");
    EXPECT_FALSE(
        deserialize_profile_list(
            R"([{"subscription":"s","resource_group":"r","app_name":"a","sb_namespace":"","tenant":null}])")
            .ok());
    // The second label is an error; it does not silently replace the first.
    EXPECT_FALSE(read_json<AzConfig>(R"({"subscription":"s","resource_group":"r","app_name":"a",)"
                                     R"("sb_namespace":"","label":"x","label":"y"})")
                     .ok());
}

// These records are read from output that holds more than they keep, so unknown keys are skipped.
// The sample gives homeTenantId and tenantId different values, to show which one is taken.
TEST(RecordForms, AccountRecordsReadAzOutput) {
    auto account = read_json<AzAccount>(R"({
      "environmentName": "AzureCloud", "homeTenantId": "h", "id": "sub-1", "isDefault": true,
      "managedByTenants": [], "name": "Prod", "state": "Enabled", "tenantId": "ten-1",
      "user": {"name": "u@x", "type": "user"}})");
    ASSERT_TRUE(account.ok());
    EXPECT_EQ(account.value(), (AzAccount{"Prod", "sub-1", "ten-1"}));
    // An account has no required key, so an empty object reads as the default record. The
    // subscriptions below differ: there a missing or null name is an error.
    EXPECT_EQ(read_json<AzAccount>("{}").value(), AzAccount{});

    EXPECT_EQ(read_json<std::vector<AzSubscription>>(R"([{"id":"1"}])").error(),
              "missing field `name`");
    EXPECT_FALSE(read_json<std::vector<AzSubscription>>(R"([{"id":"1","name":null}])").ok());
    EXPECT_TRUE(read_json<std::vector<LogicAppSite>>("[]")->empty());
    // The camel-case resourceGroup counts as an unknown key, so the error names the record's own
    // key, resource_group, as missing.
    EXPECT_EQ(read_json<std::vector<LogicAppSite>>(R"([{"name":"a","resourceGroup":"r"}])").error(),
              "missing field `resource_group`");
}

// Headers are kept as a list of two-element arrays, not as an object, which is what lets a name
// repeat. The cases refuse a one-element pair and an object in place of a pair.
TEST(RecordForms, SavedRequestHeadersAndFeed) {
    EXPECT_EQ(write_json(SavedRequest{"GET", "u", {{"A", "1"}}, ""}, JsonStyle::Pretty),
              "{\n  \"method\": \"GET\",\n  \"url\": \"u\",\n  \"headers\": [\n    [\n"
              "      \"A\",\n      \"1\"\n    ]\n  ],\n  \"body\": \"\"\n}");
    EXPECT_EQ(read_json<SavedRequest>(R"({"method":"GET","url":"u","headers":[["A"]],"body":""})")
                  .error(),
              "invalid length 1, expected a tuple of size 2");
    EXPECT_FALSE(
        read_json<SavedRequest>(R"({"method":"GET","url":"u","headers":[{"A":"1"}],"body":""})")
            .ok());
    EXPECT_EQ(read_json<SavedRequest>(R"({"method":"GET","url":"u","headers":[]})").error(),
              "missing field `body`");
    // Extra keys are skipped, but version and tag are both required, and text after the closing
    // brace makes the whole read fail.
    EXPECT_TRUE(
        read_json<LatestJson>(R"({"version":"1","tag":"v1","notes":"x","assets":[]})").ok());
    EXPECT_FALSE(read_json<LatestJson>(R"({"version":"1"})").ok());
    EXPECT_FALSE(read_json<LatestJson>(R"({"version":"1","tag":"v1"} x)").ok());
}

// Covers the cache's smallest form, its required and optional keys, and a filter given as an array
// instead of an object.
TEST(RecordForms, EventGridCacheForms) {
    const auto empty = write_json(EgCache{}, JsonStyle::Compact);
    EXPECT_EQ(empty, R"({"topics":[],"sys_topics":[]})");
    EXPECT_EQ(empty.size(), 29u);
    EXPECT_EQ(deserialize_eg_cache(
                  R"({"topics":[{"topic":{"name":"t","id":"i","endpoint":"e"},"subscriptions":[)"
                  R"({"name":"s","destination_type":"d","filters":[]}]}],"sys_topics":[]})")
                  .error(),
              "missing field `destination_queue`");
    // A cache written before subscriptions kept their delivery identity still reads.
    const auto older = deserialize_eg_cache(
        R"({"topics":[{"topic":{"name":"t","id":"i","endpoint":"e"},"subscriptions":[)"
        R"({"name":"s","destination_type":"d","destination_queue":"q","filters":[]}]}],)"
        R"("sys_topics":[]})");
    ASSERT_TRUE(older.ok()) << older.error();
    // The fifth field is absent from the text and reads as an empty string, while
    // destination_queue, left out in the case before, is an error.
    EXPECT_EQ(older->topics.at(0).subscriptions.at(0),
              (EventGridSubscription{"s", "d", "q", {}, ""}));
    // A record can also be read from an array, its fields taken in order. The array must then be
    // complete: two elements for three fields is an error, not a filter without values.
    EXPECT_EQ(read_json<EventGridFilter>(R"(["k","op"])").error(),
              "invalid length 2, expected struct EventGridFilter with 3 elements");
    EXPECT_EQ(read_json<EventGridFilter>(R"(["k","op",["v"]])").value(),
              (EventGridFilter{"k", "op", {"v"}}));
    EXPECT_FALSE(
        deserialize_eg_cache(R"({"topics":[{"topic":{"name":"t","id":"i","endpoint":null},)"
                             R"("subscriptions":[]}],"sys_topics":[]})")
            .ok());
}

// At the top level a missing key takes its default, so partial texts read. Inside a list element
// the rules are tighter: an app may lack principal_id but not state.
TEST(RecordForms, FunctionsSnapshotForms) {
    EXPECT_EQ(write_json(FunctionsSnapshot{}, JsonStyle::Pretty),
              "{\n  \"func_apps\": [],\n  \"functions\": [],\n  \"app_insights_name\": null,\n"
              "  \"metrics\": [],\n  \"last_fetched\": 0,\n  \"metrics_failed\": []\n}");
    // A file written before the apps a fetch could not read were kept: none could not.
    auto older = read_json<FunctionsSnapshot>(R"({"metrics":[["f",[]]],"last_fetched":5})");
    ASSERT_TRUE(older.ok());
    EXPECT_TRUE(older->metrics_failed.empty());
    EXPECT_EQ(read_json<FunctionsSnapshot>(R"({"metrics_failed":[["f","ERROR: denied"]]})")
                  ->metrics_failed,
              (std::vector<std::pair<std::string, std::string>>{{"f", "ERROR: denied"}}));
    auto app = read_json<FunctionsSnapshot>(
        R"({"func_apps":[{"name":"f","state":"Running","resource_group":"r"}]})");
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(app->func_apps.at(0).principal_id, "");
    EXPECT_FALSE(
        read_json<FunctionsSnapshot>(R"({"func_apps":[{"name":"f","resource_group":"r"}]})").ok());
    // A count with a fraction is refused rather than cut to 2.
    EXPECT_FALSE(
        read_json<FunctionsSnapshot>(
            R"({"metrics":[["f",[{"function_name":"x","success":1,"errors":2.5,"last_run":""}]]]})")
            .ok());
    // An empty name that was written is kept as a value; null is the form for no name, as the
    // default snapshot above shows.
    EXPECT_EQ(read_json<FunctionsSnapshot>(R"({"app_insights_name":""})")->app_insights_name,
              std::optional<std::string>(""));
}

}  // namespace
}  // namespace zolm::records
