/*
 * Runs the az-backed Service Bus calls against a scripted fake of the tool and checks two things
 * in each: the exact argument vector handed to az and the value or error made from its output.
 * Argument vectors declared at the top serve both as the rule the fake answers to and as the
 * expected record, so a changed flag or order fails in both places. Small wrappers hold the fixed
 * call arguments, which must agree with those vectors. The last two tests need no fake, since
 * masking keys and splitting a connection string are plain text work.
 */
#include <gtest/gtest.h>

#include "../../support/az_failures.hpp"
#include "../../support/fake_az.hpp"
#include "services/azure/service_bus_admin.hpp"

namespace zolm::azure {
namespace {

using nlohmann::json;
using testing::answer;
using testing::error_of;
using testing::failure;
using testing::FakeAz;
using testing::rules;
using Argv = std::vector<std::string>;
using Names = std::vector<std::string>;

// The whole command is pinned, order included, because the recorded vector is compared with this
// one element by element. A new option in the production call has to be added here at the same
// position.
const Argv kQueueShow{"servicebus",
                      "queue",
                      "show",
                      "--subscription",
                      "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c",
                      "--namespace-name",
                      "contoso-sb",
                      "--resource-group",
                      "rg-integration-prod",
                      "--name",
                      "orders",
                      "--output",
                      "json"};
const Argv kNamespaceList{"servicebus",
                          "namespace",
                          "list",
                          "--subscription",
                          "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c",
                          "--resource-group",
                          "rg-integration-prod",
                          "--output",
                          "json"};
// This command asks for one field as tab-separated text, so az prints the bare connection string
// with a line break and no JSON quotes. That is why its answers below are plain text, while the
// two commands above are answered with JSON.
const Argv kKeys{"servicebus",
                 "namespace",
                 "authorization-rule",
                 "keys",
                 "list",
                 "--subscription",
                 "3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c",
                 "--resource-group",
                 "rg-integration-prod",
                 "--namespace-name",
                 "contoso-sb",
                 "--name",
                 "RootManageSharedAccessKey",
                 "--query",
                 "primaryConnectionString",
                 "-o",
                 "tsv"};

// Kept apart from the connection string so that a test can search an error for the key alone. It
// ends in '=', so a parser has to split each piece at its first '=' and keep later ones as part of
// the value.
constexpr const char* kKey = "Zm9vYmFyYmF6cXV4MTIzNDU2Nzg5MGFiY2RlZmdoaWprbG0=";
const std::string kConnectionString =
    std::string(
        "Endpoint=sb://contoso-sb.servicebus.windows.net/;SharedAccessKeyName="
        "RootManageSharedAccessKey;SharedAccessKey=") +
    kKey;

// The namespace comes before the resource group here, while the connection string call takes the
// group first. All are plain string literals, so a swap would compile and show up only as a
// mismatch with the expected vector.
auto counts_call() {
    return get_queue_counts("3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c", "contoso-sb",
                            "rg-integration-prod", "orders");
}
auto namespaces_call() {
    return list_sb_namespaces("3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c", "rg-integration-prod");
}
auto connection_call() {
    return get_sb_connection_string("3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c", "rg-integration-prod",
                                    "contoso-sb");
}

// What "az servicebus queue show" prints, with the given count details.
std::string queue_show(const std::string& count_details) {
    // The argument is spliced in as a complete member with its own trailing comma, so an empty
    // string still leaves valid JSON. The top-level messageCount of 15 stays in every answer;
    // cases that expect zeros therefore also show that it isn't used in place of missing details.
    return R"({
  "accessedAt": "2024-05-02T08:21:44.5470000Z",
  "autoDeleteOnIdle": "P10675199DT2H48M5.4775807S",
  )" + count_details +
           R"(
  "createdAt": "2024-01-15T10:02:11.2330000Z",
  "deadLetteringOnMessageExpiration": false,
  "defaultMessageTimeToLive": "P14D",
  "enablePartitioning": false,
  "id": "/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/resourceGroups/rg-integration-prod/providers/Microsoft.ServiceBus/namespaces/contoso-sb/queues/orders",
  "location": "westeurope",
  "lockDuration": "PT1M",
  "maxDeliveryCount": 10,
  "maxSizeInMegabytes": 1024,
  "messageCount": 15,
  "name": "orders",
  "requiresSession": false,
  "resourceGroup": "rg-integration-prod",
  "sizeInBytes": 40960,
  "status": "Active",
  "type": "Microsoft.ServiceBus/namespaces/queues",
  "updatedAt": "2024-04-30T16:45:02.1100000Z"
}
)";
}

TEST(GetQueueCounts, ReadsTheCountDetails) {
    // A count is taken only from a JSON integer that fits std::int64_t; any other form reads as 0
    // without failing the call or the other counts. So 12.0 and 1e2 give 0 for being written as
    // floating point, and 9223372036854775808 gives 0 for being one above the maximum. Negative
    // numbers pass through unchanged, down to INT64_MIN. Details that are null, an array or absent
    // give three zeros.
    const struct {
        const char* count_details;
        std::int64_t active, dead_letter, scheduled;
    } cases[] = {
        {R"("countDetails": {"activeMessageCount": 12, "deadLetterMessageCount": 3, "scheduledMessageCount": 2, "transferDeadLetterMessageCount": 0, "transferMessageCount": 0},)",
         12, 3, 2},
        {R"("countDetails": {"activeMessageCount": 12, "deadLetterMessageCount": 3},)", 12, 3, 0},
        {R"("countDetails": {"activeMessageCount": 12.0, "deadLetterMessageCount": 3, "scheduledMessageCount": 1e2},)",
         0, 3, 0},
        {R"("countDetails": {"activeMessageCount": "12", "deadLetterMessageCount": null, "scheduledMessageCount": true},)",
         0, 0, 0},
        {R"("countDetails": {"activeMessageCount": -4, "deadLetterMessageCount": 9223372036854775807, "scheduledMessageCount": 9223372036854775808},)",
         -4, 9223372036854775807, 0},
        {R"("countDetails": {"activeMessageCount": 18446744073709551616, "deadLetterMessageCount": -9223372036854775808},)",
         0, INT64_MIN, 0},
        {R"("countDetails": null,)", 0, 0, 0},
        {R"("countDetails": [12, 3, 0],)", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A new fake for each case starts with an empty record, so the comparison of vectors below
        // sees this case's run alone.
        FakeAz az(rules({answer(kQueueShow, queue_show(c.count_details))}));
        auto counts = counts_call();
        ASSERT_TRUE(counts.ok()) << c.count_details << ": " << counts.error();
        EXPECT_EQ(counts.value(), (QueueCounts{"orders", c.active, c.dead_letter, c.scheduled}))
            << c.count_details;
        // One element in the expected list means that az ran exactly once; a retry or an extra
        // lookup would fail here.
        EXPECT_EQ(az.argvs(), std::vector<Argv>{kQueueShow});
    }

    // The queue is the name asked for, whatever the response says.
    FakeAz az(rules({answer(kQueueShow, R"({"name": "other"})")}));
    EXPECT_EQ(counts_call().value(), (QueueCounts{"orders", 0, 0, 0}));
}

TEST(ListSbNamespaces, NamesInTheToolsOrder) {
    // An entry whose name is null or missing is left out and the rest are kept, so four entries
    // give two names. An object wrapping the list under "value" yields an empty list and still
    // counts as success, which means that callers can't tell it from a group without namespaces.
    const struct {
        const char* output;
        Names names;
    } cases[] = {
        {R"([
  {
    "createdAt": "2024-01-15T09:58:40.1230000Z",
    "disableLocalAuth": false,
    "id": "/subscriptions/3f2b8c1e-5a4d-4e7b-9c0a-1d2e3f4a5b6c/resourceGroups/rg-integration-prod/providers/Microsoft.ServiceBus/namespaces/contoso-sb",
    "location": "westeurope",
    "minimumTlsVersion": "1.2",
    "name": "contoso-sb",
    "provisioningState": "Succeeded",
    "publicNetworkAccess": "Enabled",
    "resourceGroup": "rg-integration-prod",
    "serviceBusEndpoint": "https://contoso-sb.servicebus.windows.net:443/",
    "sku": {"name": "Standard", "tier": "Standard"},
    "status": "Active",
    "tags": {},
    "type": "Microsoft.ServiceBus/Namespaces"
  },
  {"name": null},
  {"id": "/subscriptions/x/namespaces/unnamed"},
  {
    "name": "contoso-sb-dr",
    "serviceBusEndpoint": "https://contoso-sb-dr.servicebus.windows.net:443/"
  }
]
)",
         {"contoso-sb", "contoso-sb-dr"}},
        {"[]\n", {}},
        {R"({"value": [{"name": "contoso-sb"}]})", {}},
    };
    for (const auto& c : cases) {
        FakeAz az(rules({answer(kNamespaceList, c.output)}));
        auto names = namespaces_call();
        ASSERT_TRUE(names.ok()) << c.output << ": " << names.error();
        EXPECT_EQ(names.value(), c.names) << c.output;
        EXPECT_EQ(az.argvs(), std::vector<Argv>{kNamespaceList});
    }
}

TEST(ServiceBusCommands, FailureCases) {
    // The wrappers don't share one failure convention. Each has its own fallback text, and the
    // connection string call is listed with standard error trimmed while the other two keep it as
    // is.
    testing::expect_az_failure_cases({
        {"queue counts", [] { return error_of(counts_call()); }, "az sb failed", Stderr::AsIs,
         true},
        {"namespaces", [] { return error_of(namespaces_call()); },
         "az servicebus namespace list failed", Stderr::AsIs, true},
        {"connection string", [] { return error_of(connection_call()); }, "az failed",
         Stderr::Trimmed, false},
    });
}

TEST(GetSbConnectionString, TrimmedOutputAndNoKeyInErrors) {
    // A lone line break is a success with an empty string, so a caller has to check for emptiness
    // itself. On failure the text comes from standard error with its key masked, and standard
    // output is left out even when the key was already printed there.
    const struct {
        const char* label;
        json rule;
        bool ok;
        std::string result;
    } cases[] = {
        {"the connection string", answer(kKeys, kConnectionString + "\r\n"), true,
         kConnectionString},
        {"only a line break", answer(kKeys, "\n"), true, ""},
        {"key echoed on standard error",
         failure(kKeys, "ERROR: could not write '" + kConnectionString + "'\n"), false,
         "ERROR: could not write 'Endpoint=sb://contoso-sb.servicebus.windows.net/;"
         "SharedAccessKeyName=RootManageSharedAccessKey;SharedAccessKey=••••••••'"},
        {"key printed before failing",
         {{"argv", kKeys},
          {"stdout", kConnectionString},
          {"stderr", "ERROR: interrupted\n"},
          {"exit", 1}},
         false,
         "ERROR: interrupted"},
    };
    for (const auto& c : cases) {
        // The row's rule is the only one, so any other az command would find no scripted answer.
        FakeAz az(rules({c.rule}));
        auto result = connection_call();
        ASSERT_EQ(result.ok(), c.ok) << c.label << ": " << error_of(result).value_or("");
        // One column serves both outcomes: it holds the value when the call succeeds and the error
        // when it fails. The check of ok() above has already made sure which of the two is being
        // compared.
        EXPECT_EQ(result.ok() ? result.value() : result.error(), c.result) << c.label;
        if (!result.ok()) {
            // Looked for on failure only, since a successful result is meant to contain the key.
            EXPECT_EQ(result.error().find(kKey), std::string::npos) << c.label;
        }
        EXPECT_EQ(az.argvs(), std::vector<Argv>{kKeys}) << c.label;
    }
}

TEST(RedactSbKeys, MasksEveryKeyValueOnly) {
    // The name must be followed directly by '=', so SharedAccessKeyName keeps its value. A masked
    // value runs up to a semicolon, a quote or white space: "abc=" disappears with its padding,
    // and of "g h" only the g is hidden. An empty value gets no mask, and the mask has a fixed
    // width, so it doesn't tell how long the key was.
    EXPECT_EQ(redact_sb_keys("a SharedAccessKeyName=Root;SharedAccessKey=abc=;x\n"
                             "\"SharedAccessKey=def\" SharedAccessKey= SharedAccessKey=g h"),
              "a SharedAccessKeyName=Root;SharedAccessKey=••••••••;x\n"
              "\"SharedAccessKey=••••••••\" SharedAccessKey= SharedAccessKey=•••••••• h");
    EXPECT_EQ(redact_sb_keys("no key here"), "no key here");
}

TEST(ParseSbConnectionString, Pieces) {
    // Every rejected input gives this same text, with no hint at which piece was wrong and nothing
    // of the input in it.
    const std::string invalid = "Invalid Service Bus connection string";
    const struct {
        std::string text;
        std::optional<ServiceBusConnection> parsed;
    } cases[] = {
        {kConnectionString, ServiceBusConnection{"contoso-sb.servicebus.windows.net",
                                                 "RootManageSharedAccessKey", kKey}},
        {" Endpoint=sb://contoso-sb.servicebus.windows.net/ ;\tSharedAccessKeyName=Send ; "
         "SharedAccessKey=abc== \n",
         ServiceBusConnection{"contoso-sb.servicebus.windows.net", "Send", "abc=="}},
        {"Endpoint=sb://host///;SharedAccessKey=k", ServiceBusConnection{"host", "", "k"}},
        {";;Endpoint=sb://a;SharedAccessKey=k1;;Endpoint=sb://b;SharedAccessKey=k2;EntityPath=q;",
         ServiceBusConnection{"b", "", "k2"}},
        {"SharedAccessKey=a=b=;Endpoint=sb://h;SharedAccessKeyName=",
         ServiceBusConnection{"h", "", "a=b="}},
        {"Endpoint=sb://h;SharedAccessKeyName=Root", std::nullopt},
        {"Endpoint=https://h/;SharedAccessKey=k", std::nullopt},
        {"endpoint=sb://h/;SharedAccessKey=k", std::nullopt},
        {"Endpoint=sb://h;sharedaccesskey=k", std::nullopt},
        {"Endpoint=sb://h;SharedAccessKey=", std::nullopt},
        {"Endpoint=sb://h/;SharedAccessKey=k;Endpoint=sb://", std::nullopt},
        {"Endpoint=sb:///;SharedAccessKey=k", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        auto result = parse_sb_connection_string(c.text);
        // An empty optional in the table marks an input that has to be rejected.
        if (c.parsed) {
            ASSERT_TRUE(result.ok()) << c.text;
            EXPECT_EQ(result.value(), *c.parsed) << c.text;
        } else {
            ASSERT_FALSE(result.ok()) << c.text;
            EXPECT_EQ(result.error(), invalid) << c.text;
        }
    }
}

}  // namespace
}  // namespace zolm::azure
