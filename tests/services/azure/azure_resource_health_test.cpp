/*
 * Checks how the resources of one group are listed through a faked az and how each is then probed
 * for its state and its availability. A test first gives the fake its rules, then calls the code,
 * then compares the rows and the log of argument lists the fake kept. The same argv helpers build
 * both the rules and the expected log, so a changed command line has to be changed in one place.
 * The remaining tests cover a failing listing, a missing tool and the encoding of resource ids in
 * the health address.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "../../support/az_failures.hpp"
#include "../../support/fake_az.hpp"
#include "base/clock.hpp"
#include "services/azure/azure_resource_health.hpp"

namespace zolm::azure {
namespace {

using records::ResourceHealthRow;
using testing::answer;
using testing::error_of;
using testing::failure;
using testing::FakeAz;
using testing::rules;
using Argv = std::vector<std::string>;
using nlohmann::json;

// Starts with a slash because it is appended directly to a resource id, which has none at its end.
constexpr const char* kHealthSuffix =
    "/providers/Microsoft.ResourceHealth/availabilityStatuses/current?api-version=2020-05-01";

// The query cuts each resource down to the three fields a probe needs: name, type and id.
Argv listing_argv() {
    return {"resource",
            "list",
            "--subscription",
            "sub-1",
            "--resource-group",
            "My-RG",
            "--query",
            "[].{name:name,type:type,id:id}",
            "-o",
            "json"};
}

// The query falls back from left to right: state, then provisioningState, then the literal
// 'Unknown'. The tsv output gives bare text without JSON quotes, so the answers in the rules are
// plain words with a line feed.
Argv state_argv(const std::string& id) {
    return {"resource", "show",    "--ids",
            id,         "--query", "properties.state || properties.provisioningState || 'Unknown'",
            "-o",       "tsv"};
}

// Takes the finished address, not the id, so that a test can spell out the encoded form it
// expects.
Argv health_argv(const std::string& uri) {
    return {"rest", "--method", "GET", "--uri", uri, "--query", "properties.availabilityState",
            "-o",   "tsv"};
}

// Runs `body` with a PATH on which no tool can be found.
template <class Body>
auto with_empty_path(Body body) {
    // Has to be a named local: it lives until the body has returned, whereas an unnamed temporary
    // would be gone before the body runs.
    testing::NoAzOnPath no_az;
    return body();
}

// A resource of `az resource list`.
json generic_resource(const std::string& name, const json& type, const std::string& id) {
    // `type` is JSON rather than a string so that a test can hand in a value of the wrong kind,
    // such as the number 7.
    return {{"id", id},
            {"name", name},
            {"type", type},
            {"kind", nullptr},
            {"location", "westeurope"},
            {"resourceGroup", "My-RG"},
            {"managedBy", nullptr},
            {"sku", nullptr},
            {"identity", nullptr},
            {"tags", json::object()},
            {"changedTime", "2026-12-01T10:00:00.000000+00:00"},
            {"createdTime", "2026-01-15T08:00:00.000000+00:00"},
            {"provisioningState", "Succeeded"}};
}

// The three resources cover a plain success, a failed state probe and a failed availability probe.
// One failed probe must neither stop the other probe of that resource nor fail the whole listing.
TEST(ResourceHealth, ProbesEveryListedResourceInOrder) {
    const std::string site =
        "/subscriptions/sub-1/resourceGroups/My-RG/providers/Microsoft.Web/sites/app";
    const std::string queue_ns =
        "/subscriptions/sub-1/resourceGroups/My-RG/providers/Microsoft.ServiceBus/namespaces/sb";
    const std::string odd = "/subscriptions/sub-1/resourceGroups/rg(1)/providers/X.Y/z/a b";
    // The parentheses and the blank are percent-encoded in the address, while the state probe
    // still gets the id as it was listed.
    const std::string odd_uri =
        "https://management.azure.com/subscriptions/sub-1/resourceGroups/"
        "rg%281%29/providers/X.Y/z/a%20b" +
        std::string(kHealthSuffix);
    FakeAz az(rules({
        {{"argv", listing_argv()},
         {"stdout_json", json::array({
                             generic_resource("app", "Microsoft.Web/sites", site),
                             generic_resource("sb", "Microsoft.ServiceBus/namespaces", queue_ns),
                             generic_resource("odd", 7, odd),
                         })}},
        answer(state_argv(site), "Running\n"),
        answer(health_argv("https://management.azure.com" + site + kHealthSuffix), "Available\n"),
        // The namespace cannot be shown, yet its availability is still asked.
        failure(state_argv(queue_ns), "ERROR: not found\n"),
        answer(health_argv("https://management.azure.com" + queue_ns + kHealthSuffix),
               "  Degraded \n"),
        answer(state_argv(odd), "\n"),
        failure(health_argv(odd_uri), "ERROR: (NoRegisteredProviderFound)\n", 3),
    }));

    // The real clock is used, so the time of the check can only be bracketed between two readings.
    const auto before = unix_seconds_now();
    auto rows = list_resource_health("sub-1", "My-RG");
    const auto after = unix_seconds_now();
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), 3u);
    const auto checked = rows->at(0).last_checked;
    EXPECT_GE(checked, before);
    EXPECT_LE(checked, after);
    // Comparing against the first row's time also proves that the rows share one timestamp. A
    // failed probe reads "Unknown", but a state probe that succeeds with a blank line gives an
    // empty state, and a type that is no string becomes empty. White space around "Degraded" is
    // trimmed.
    EXPECT_EQ(rows.value(),
              (std::vector<ResourceHealthRow>{
                  {"app", "Microsoft.Web/sites", "Running", "Available", checked},
                  {"sb", "Microsoft.ServiceBus/namespaces", "Unknown", "Degraded", checked},
                  {"odd", "", "", "Unknown", checked},
              }));

    // One listing and two probes for each of three resources make seven calls, with state before
    // availability and one resource finished before the next begins.
    EXPECT_EQ(az.argvs(),
              (std::vector<Argv>{
                  listing_argv(),
                  state_argv(site),
                  health_argv("https://management.azure.com" + site + kHealthSuffix),
                  state_argv(queue_ns),
                  health_argv("https://management.azure.com" + queue_ns + kHealthSuffix),
                  state_argv(odd),
                  health_argv(odd_uri),
              }));
}

// An empty group is a success with no rows, not an error.
TEST(ResourceHealth, EmptyGroupRunsOnlyTheListing) {
    FakeAz az(rules({answer(listing_argv(), "[]\n")}));
    auto rows = list_resource_health("sub-1", "My-RG");
    ASSERT_TRUE(rows.ok()) << rows.error();
    EXPECT_TRUE(rows->empty());
    EXPECT_EQ(az.argvs().size(), 1u);
}

TEST(ResourceHealth, FailureCases) {
    testing::expect_az_failure_cases({
        {"resource list", [] { return error_of(list_resource_health("sub-1", "My-RG")); },
         "az resource list", Stderr::Trimmed, true},
    });
}

// JSON that is not an array is as unreadable as broken JSON, and a failed listing probes nothing.
TEST(ResourceHealth, ListingFailuresProbeNothing) {
    // The first rule makes az itself fail; in the second az succeeds, but its answer is an object
    // instead of an array.
    for (const json& rule : {failure(listing_argv(), "ERROR: (AuthorizationFailed) no\n"),
                             answer(listing_argv(), "{\"value\": []}")}) {
        FakeAz az(rules({rule}));
        auto rows = list_resource_health("sub-1", "My-RG");
        ASSERT_FALSE(rows.ok());
        // The log must hold the listing alone, which shows that no probe was started.
        EXPECT_EQ(az.argvs(), std::vector<Argv>{listing_argv()});
    }
    FakeAz az(rules({answer(listing_argv(), "{\"value\": []}")}));
    EXPECT_EQ(error_of(list_resource_health("sub-1", "My-RG")),
              "parse: expected a JSON array, found object");
}

TEST(ResourceHealth, ProbeWithoutTheToolIsUnknown) {
    // The time is handed in by the caller and comes back unchanged, here 42, even though neither
    // probe could start.
    const auto row = with_empty_path(
        [] { return probe_resource_health("app", "Microsoft.Web/sites", "/subscriptions/s", 42); });
    EXPECT_EQ(row, (ResourceHealthRow{"app", "Microsoft.Web/sites", "Unknown", "Unknown", 42}));
}

// Slashes remain separators, and what lies between them is encoded. A segment made up of dots
// becomes %2E%2E, yet the dot in Microsoft.Web stays as it is. The letter Ä is encoded by its two
// UTF-8 bytes, giving %C3%84, and an empty id simply leaves the endpoint followed by the suffix.
TEST(ResourceHealth, HealthUriEncodesEachSegmentOfTheId) {
    const struct {
        std::string id;
        std::string path;  // between the endpoint and the health suffix
    } cases[] = {
        {"/subscriptions/s-1/resourceGroups/rg/providers/Microsoft.Web/sites/app",
         "/subscriptions/s-1/resourceGroups/rg/providers/Microsoft.Web/sites/app"},
        // Text that would end the path, start a query or climb a level stays inside its segment.
        {"/subscriptions/s/resourceGroups/rg/providers/P/t/x?api-version=1#",
         "/subscriptions/s/resourceGroups/rg/providers/P/t/x%3Fapi-version%3D1%23"},
        {"/subscriptions/s/resourceGroups/../..", "/subscriptions/s/resourceGroups/%2E%2E/%2E%2E"},
        {"/subscriptions/s/resourceGroups/Ärger", "/subscriptions/s/resourceGroups/%C3%84rger"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(resource_health_uri(c.id),
                  "https://management.azure.com" + c.path + kHealthSuffix)
            << c.id;
    }
}

}  // namespace
}  // namespace zolm::azure
