// The Service Bus round-trip probe against the HTTPS stand-in (and the fake az for the queue's
// counts and the connection string): it only ever deletes its own message.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../../fakes/service_bus_server.hpp"
#include "../../support/fake_az.hpp"
#include "services/azure/service_bus_probe.hpp"

namespace zolm::azure {
namespace {

using nlohmann::json;
using testing::FakeAz;
using testing::rules;
using testing::SbFault;
using testing::ServiceBusServer;

// Compared in full below, so a change to the wording has to be made in both places.
constexpr std::string_view kNothingBack =
    "Sent a probe message but didn't receive anything back — check receive permissions and that "
    "the queue isn't being drained by another consumer.";

// Matches by prefix, so these tests leave the remaining arguments of the command open.
json queue_counts(std::int64_t active) {
    return {{"prefix", {"servicebus", "queue", "show"}},
            {"stdout_json",
             {{"countDetails",
               {{"activeMessageCount", active},
                {"deadLetterMessageCount", 0},
                {"scheduledMessageCount", 0}}}}}};
}

// The line break imitates what the tool prints; the probe has to get rid of it before the string
// can be used.
json connection_string(const ServiceBusServer& server) {
    return {{"prefix", {"servicebus", "namespace", "authorization-rule", "keys", "list"}},
            {"stdout", server.connection_string() + "\n"}};
}

TEST(ServiceBusProbe, TheBodyCarriesTheIdAndNothingElse) {
    // The text is compact and its member order fixed. A later test builds the expected queue
    // content with the same function, so this is where the literal form is pinned.
    EXPECT_EQ(probe_message_body(1734170400123), R"({"probe":true,"id":1734170400123})");
    EXPECT_EQ(probe_message_body(0), R"({"probe":true,"id":0})");
}

TEST(ServiceBusProbe, ARoundTripOnAnEmptyQueueLeavesItEmpty) {
    ServiceBusServer server;
    FakeAz az(rules({queue_counts(0), connection_string(server)}));
    // The completion's answer comes late: the round trip includes it, and no more than the call.
    server.set_fault({.pass = 2, .times = 1, .late = std::chrono::milliseconds(200)});
    // These two clock readings enclose the whole call, including the az lookups. The reported time
    // must lie between the delay and this outer measure, so neither a clock stopped before the
    // completion nor an invented figure would pass.
    const auto before = std::chrono::steady_clock::now();
    auto elapsed = probe_service_bus_queue("sub-1", "rg-int", "sb-int", "probe-queue",
                                           server.client_options());
    const auto call = std::chrono::steady_clock::now() - before;
    ASSERT_TRUE(elapsed.ok()) << elapsed.error();
    EXPECT_GE(elapsed.value(), std::chrono::milliseconds(200));
    EXPECT_LE(elapsed.value(), call);
    EXPECT_TRUE(server.active("probe-queue").empty());
    // Sent once, received under a lock and completed: never a receive-and-delete.
    std::vector<std::string> methods;
    for (const auto& request : server.requests())
        methods.push_back(request.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"POST", "POST", "DELETE"}));
    // DELETE alone is not the problem, since completing a locked message uses it too. On the head
    // of the queue, though, it removes whatever message comes first, whoever sent it.
    for (const auto& request : server.requests()) {
        EXPECT_FALSE(request.method == "DELETE" &&
                     request.target.find("/head") != std::string::npos)
            << "a destructive receive: " << request.target;
    }
}

TEST(ServiceBusProbe, AQueueWithBusinessMessagesIsRefusedAndKeepsThemAll) {
    ServiceBusServer server;
    server.add_active("orders", "order 1");
    server.add_active("orders", "order 2");
    // The rule for the connection string is there although it should stay unused. With it, a probe
    // that went on despite the count would get its key, and the checks below would catch it.
    FakeAz az(rules({queue_counts(2), connection_string(server)}));
    auto refused =
        probe_service_bus_queue("sub-1", "rg-int", "sb-int", "orders", server.client_options());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "Refused: queue 'orders' holds 2 active message(s). The probe runs only on an empty "
              "queue, so it never touches another consumer's message.");
    EXPECT_EQ(server.active_bodies("orders"), (std::vector<std::string>{"order 1", "order 2"}));
    EXPECT_TRUE(server.requests().empty());
    // Not even the namespace's key was asked for.
    EXPECT_TRUE(az.argvs_starting({"servicebus", "namespace"}).empty());
}

TEST(ServiceBusProbe, FailuresBeforeTheRoundTrip) {
    // Shared by all rows, so the single check after the loop covers each of them.
    ServiceBusServer server;
    struct Case {
        const char* name;
        std::string namespace_name;
        json scenario;
        std::string starts_with;
    };
    // The rows follow the order of the steps: the namespace setting, the count, then the key. The
    // first row scripts no az answers because it has to stop before running the tool. The last
    // needs a readable count of zero to get as far as the key.
    const std::vector<Case> cases = {
        {"no namespace", "", rules({}), "No Service Bus namespace configured for this profile"},
        {"counts unreadable", "sb-int",
         rules({{{"prefix", {"servicebus", "queue", "show"}},
                 {"stderr", "ERROR: queue not found\n"},
                 {"exit", 3}}}),
         "Could not read the queue's message count: ERROR: queue not found"},
        {"no key", "sb-int",
         rules({queue_counts(0),
                {{"prefix", {"servicebus", "namespace"}},
                 {"stderr", "ERROR: denied\n"},
                 {"exit", 1}}}),
         "Auth: ERROR: denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAz az(c.scenario);
        auto outcome = probe_service_bus_queue("sub-1", "rg-int", c.namespace_name, "probe-queue",
                                               server.client_options());
        ASSERT_FALSE(outcome.ok());
        EXPECT_TRUE(outcome.error().starts_with(c.starts_with)) << outcome.error();
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(ServiceBusProbe, AProbeMessageThatDoesNotComeBackIsReported) {
    ServiceBusServer server;
    // The send goes through; the receive finds nothing within the broker's wait.
    server.set_fault({.status = 204, .pass = 1});
    // Calls the round trip directly, which skips the check of the count and needs no fake az.
    auto outcome =
        sb_probe_round_trip(server.connection_string(), "probe-queue", 42, server.client_options());
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error(), kNothingBack);
}

TEST(ServiceBusProbe, AMessageThatArrivedMeanwhileIsGivenBackUntouched) {
    ServiceBusServer server;
    // A business message that reached the queue after its count was read, ahead of the probe's.
    server.add_active("probe-queue", "order 7");
    auto elapsed =
        sb_probe_round_trip(server.connection_string(), "probe-queue", 42, server.client_options());
    ASSERT_TRUE(elapsed.ok()) << elapsed.error();
    // The probe gets "order 7" first, has to go on to its own message and complete that one, then
    // release the other. One message left with an empty lock token shows both halves.
    const auto left = server.active("probe-queue");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front().body, "order 7");
    EXPECT_TRUE(left.front().lock_token.empty()) << "its lock was not given back";
}

TEST(ServiceBusProbe, AQueueFullOfOthersNeverLosesOne) {
    ServiceBusServer server;
    std::vector<std::string> bodies;
    // The bound is inclusive, so one more message than the limit stands ahead of the probe's. If
    // the limit were 3, this would add order 0 to order 3.
    for (std::size_t i = 0; i <= kProbeForeignLimit; ++i) {
        bodies.push_back("order " + std::to_string(i));
        server.add_active("busy", bodies.back());
    }
    auto outcome =
        sb_probe_round_trip(server.connection_string(), "busy", 42, server.client_options());
    ASSERT_FALSE(outcome.ok());
    EXPECT_NE(outcome.error().find("not the probe's own"), std::string::npos) << outcome.error();
    // Every business message is still there and free; only the probe's own message was added.
    auto left = server.active_bodies("busy");
    // The probe's message was sent last and never reached, so it stays at the end of the queue.
    // The comparison also shows that releasing the locks left the order of the others unchanged.
    bodies.push_back(probe_message_body(42));
    EXPECT_EQ(left, bodies);
    for (const auto& message : server.active("busy"))
        EXPECT_TRUE(message.lock_token.empty()) << message.body;
}

TEST(ServiceBusProbe, ABrokerFailureIsReportedWithoutTheKey) {
    ServiceBusServer server;
    // One request passes, so the send succeeds and the broker's error meets the receive.
    server.set_fault({.status = 500, .body = "<Error>boom</Error>", .pass = 1});
    auto outcome =
        sb_probe_round_trip(server.connection_string(), "probe-queue", 42, server.client_options());
    ASSERT_FALSE(outcome.ok());
    EXPECT_NE(outcome.error().find("500"), std::string::npos) << outcome.error();
    EXPECT_EQ(outcome.error().find(server.key()), std::string::npos);
}

}  // namespace
}  // namespace zolm::azure
