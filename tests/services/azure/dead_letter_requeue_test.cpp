// Requeueing dead letters against the HTTPS stand-in: refused and dropped sends, failed
// completions, a run longer than a token's life, and thousands of messages under random faults.
// Whatever happens, every message is on the queue or still dead-lettered.

#include "services/azure/dead_letter_requeue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../fakes/service_bus_server.hpp"
#include "base/clock.hpp"
#include "services/azure/service_bus_sas.hpp"

namespace zolm::azure {
namespace {

using testing::SbFault;
using testing::ServiceBusServer;

class Requeue : public ::testing::Test {
  protected:
    void add_dead_letters(int n, const std::string& queue = "orders") {
        for (int i = 1; i <= n; ++i)
            server.add_dead_letter(queue, "m" + std::to_string(i));
    }
    static std::vector<std::string> bodies(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i <= to; ++i)
            out.push_back("m" + std::to_string(i));
        return out;
    }
    RequeueOutcome run(std::uint64_t limit = kRequeueLimit) {
        return requeue_dead_letters(server.connection_string(), "orders", limit, options);
    }

    ServiceBusServer server;
    const services::HttpOptions options = server.client_options();
};

// A dead letter with every kind of property a sender sets, as the broker hands it out.
testing::SbStoredMessage& add_routed_dead_letter(ServiceBusServer& server, const std::string& body,
                                                 const std::string& session = "session-7") {
    auto& m = server.add_dead_letter("orders", body);
    m.content_type = "application/json";
    m.properties = {{"Label", "invoice"},      {"CorrelationId", "corr-" + body},
                    {"SessionId", session},    {"PartitionKey", session},
                    {"ReplyTo", "replies"},    {"ReplyToSessionId", "reply-session"},
                    {"To", "billing"},         {"TimeToLive", 3600},
                    {"ForcePersistence", true}};
    m.headers.emplace_back("Priority", "\"High\"");
    m.headers.emplace_back("Attempt", "3");
    m.headers.emplace_back("Urgent", "true");
    return m;
}

TEST_F(Requeue, MovesEveryMessageInOrderWithItsProperties) {
    add_dead_letters(2);
    const testing::SbStoredMessage original = add_routed_dead_letter(server, "routed");
    const std::string& original_id = original.message_id;
    const auto outcome = run();
    EXPECT_EQ(outcome, (RequeueOutcome{3, 0, std::nullopt}));
    EXPECT_TRUE(server.dead_letters("orders").empty());
    EXPECT_EQ(server.active_bodies("orders"), (std::vector<std::string>{"m1", "m2", "routed"}));

    const auto routed = server.active("orders").back();
    EXPECT_EQ(routed.content_type, "application/json");
    EXPECT_EQ(routed.properties, original.properties);
    EXPECT_NE(routed.message_id, original_id) << "the broker gives a requeued message a new id";
    const std::vector<std::pair<std::string, std::string>> custom{
        {"Attempt", "3"},
        {"OriginalMessageId", "\"" + original_id + "\""},
        {"Priority", "\"High\""},
        {"Urgent", "true"}};
    auto headers = routed.headers;
    std::sort(headers.begin(), headers.end());
    EXPECT_EQ(headers, custom) << "the dead-letter reason and description stay behind";
    for (const auto& plain : server.active("orders")) {
        if (plain.body == "routed") continue;
        EXPECT_TRUE(plain.properties.empty());
        EXPECT_EQ(plain.headers.size(), 1u) << "only OriginalMessageId";
    }
}

// A session queue refuses a message without a SessionId; a requeued message keeps its own. A
// queue with duplicate detection would drop a message sent again with the id it has seen.
TEST_F(Requeue, SessionAndDuplicateDetectingQueuesTakeTheRequeuedMessages) {
    server.require_sessions("orders");
    server.detect_duplicates("orders");
    add_routed_dead_letter(server, "a", "s-1");
    add_routed_dead_letter(server, "b", "s-2");
    EXPECT_EQ(run(), (RequeueOutcome{2, 0, std::nullopt}));
    EXPECT_EQ(server.active_bodies("orders"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(server.active("orders")[1].properties["SessionId"], "s-2");

    // One without a session is refused by the queue and stays dead-lettered.
    add_dead_letters(1);
    const auto refused = run();
    EXPECT_EQ(refused.moved, 0u);
    ASSERT_TRUE(refused.failure);
    EXPECT_NE(refused.failure->find("SessionId was not set"), std::string::npos);
    EXPECT_EQ(server.dead_letter_bodies("orders"), (std::vector<std::string>{"m1"}));
}

// A custom property that cannot be sent under its name never silently vanishes: its message stays
// in the sub-queue, unlocked at the end, the others move, and the text says why.
TEST_F(Requeue, AMessageWhosePropertyCannotBeSentStaysDeadLettered) {
    add_dead_letters(1);
    server.add_dead_letter("orders", "odd").headers.emplace_back("Authorization", "\"x\"");
    add_dead_letters(1);
    const auto outcome = run();
    EXPECT_EQ(outcome.moved, 2u);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(*outcome.failure,
              "Requeued 2 message(s). 1 message(s) were not requeued and are still in the "
              "dead-letter queue, since they cannot be sent with all their properties: message "
              "msg-0002: its custom property \"Authorization\" has a name the request uses "
              "itself.");
    const auto left = server.dead_letters("orders");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].body, "odd");
    EXPECT_TRUE(left[0].lock_token.empty()) << "its lock was given back";
}

TEST_F(Requeue, StopsAtItsLimitAndAnEmptySubQueueEndsAtOnce) {
    add_dead_letters(7);
    EXPECT_EQ(run(5), (RequeueOutcome{5, 0, std::nullopt}));
    EXPECT_EQ(server.dead_letter_bodies("orders"), bodies(6, 7));
    EXPECT_EQ(run(5), (RequeueOutcome{2, 0, std::nullopt}));
    EXPECT_EQ(run(5), (RequeueOutcome{0, 0, std::nullopt}));
}

// Each message takes three requests (lock, send, complete), so the fourth send is request 10.
TEST_F(Requeue, ARefusedSendStopsTheRunWithTheMessageStillDeadLettered) {
    add_dead_letters(10);
    server.set_fault({.status = 403, .body = "send refused", .pass = 10, .times = 1});
    const auto outcome = run();
    EXPECT_EQ(outcome.moved, 3u);
    EXPECT_EQ(outcome.possible_duplicates, 0u);
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(*outcome.failure,
              "Resubmitting message 4 failed (SB returned 403 Forbidden: send refused) after "
              "requeuing 3 message(s). It is still in the dead-letter queue. Fix the underlying "
              "issue before retrying.");
    EXPECT_EQ(server.active_bodies("orders"), bodies(1, 3));
    EXPECT_EQ(server.dead_letter_bodies("orders"), bodies(4, 10));
    // The lock was given back: a second run takes the rest, starting with the fourth.
    EXPECT_EQ(run(), (RequeueOutcome{7, 0, std::nullopt}));
    EXPECT_EQ(server.active_bodies("orders"), bodies(1, 10));
}

TEST_F(Requeue, ADroppedSendKeepsTheMessageAndSaysItMayBeOnTheQueue) {
    struct Case {
        const char* name;
        bool after_work;  // the broker stored it before the connection broke
        std::vector<std::string> queue_after;
    };
    const Case cases[] = {
        {"lost before the broker", false, bodies(1, 3)},
        {"lost after the broker stored it", true, bodies(1, 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceBusServer fresh;
        for (int i = 1; i <= 10; ++i)
            fresh.add_dead_letter("orders", "m" + std::to_string(i));
        fresh.set_fault({.pass = 10, .times = 1, .drop = true, .after_work = c.after_work});
        const auto outcome = requeue_dead_letters(fresh.connection_string(), "orders",
                                                  kRequeueLimit, fresh.client_options());
        EXPECT_EQ(outcome.moved, 3u);
        EXPECT_EQ(outcome.possible_duplicates, 1u);
        ASSERT_TRUE(outcome.failure);
        EXPECT_TRUE(outcome.failure->starts_with("HTTP error resubmitting message 4: "))
            << *outcome.failure;
        EXPECT_NE(outcome.failure->find("after requeuing 3 message(s)"), std::string::npos);
        EXPECT_NE(outcome.failure->find("may be on the queue as well"), std::string::npos);
        EXPECT_EQ(fresh.active_bodies("orders"), c.queue_after);
        EXPECT_EQ(fresh.dead_letter_bodies("orders"), bodies(4, 10));
    }
}

TEST_F(Requeue, AFailedCompletionLeavesADuplicateNeverALoss) {
    add_dead_letters(10);
    server.set_fault(
        {.status = 500, .body = "busy", .pass = 11, .times = 1});  // the fourth completion
    const auto outcome = run();
    EXPECT_EQ(outcome, (RequeueOutcome{10, 1, std::nullopt}));
    EXPECT_EQ(server.active_bodies("orders"), bodies(1, 10));
    EXPECT_EQ(server.dead_letter_bodies("orders"), (std::vector<std::string>{"m4"}));
}

TEST_F(Requeue, AMessageHandedOutAgainInTheSameRunIsOnlyCompleted) {
    add_dead_letters(3);
    auto client = ServiceBusClient::connect(server.connection_string(), options);
    ASSERT_TRUE(client);
    // The first completion fails; its lock lapses right away, so the run sees m1 again.
    server.set_fault({.status = 500, .body = "busy", .pass = 2, .times = 1});
    std::atomic<int> reads{0};
    client->set_clock([&] {
        if (++reads == 4) server.expire_locks();
        return unix_seconds_now();
    });
    const auto outcome = requeue_dead_letters(client.value(), "orders");
    EXPECT_EQ(outcome, (RequeueOutcome{3, 0, std::nullopt}));
    EXPECT_EQ(server.active_bodies("orders"), bodies(1, 3));
    EXPECT_TRUE(server.dead_letters("orders").empty());
}

// Without sequence numbers two dead letters may share one MessageId: a message that only looks
// like one whose completion failed is still sent, never only completed.
TEST_F(Requeue, AMessageWithoutASequenceNumberIsAlwaysSent) {
    for (const char* body : {"first", "second"}) {
        auto& message = server.add_dead_letter("orders", body);
        message.message_id = "same-id";
        message.without_sequence_number = true;
    }
    server.set_fault({.status = 500, .body = "busy", .pass = 2, .times = 1});  // first completion
    const auto outcome = run();
    EXPECT_EQ(outcome, (RequeueOutcome{2, 1, std::nullopt}));
    EXPECT_EQ(server.active_bodies("orders"), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(server.dead_letter_bodies("orders"), (std::vector<std::string>{"first"}));
}

TEST_F(Requeue, ARunLongerThanATokensLifeRenewsItsTokens) {
    add_dead_letters(10);
    // One virtual clock for client and broker, 20 seconds on at every reading: the run lasts far
    // beyond the 300 seconds of one token.
    const std::uint64_t start = unix_seconds_now();
    std::atomic<std::uint64_t> ticks{0};
    const auto clock = [&] { return start + 20 * ++ticks; };
    server.set_clock(clock);
    auto client = ServiceBusClient::connect(server.connection_string(), options);
    ASSERT_TRUE(client);
    client->set_clock(clock);

    EXPECT_EQ(requeue_dead_letters(client.value(), "orders"),
              (RequeueOutcome{10, 0, std::nullopt}));
    EXPECT_EQ(server.auth_failures(), 0);
    EXPECT_GT(start + 20 * ticks.load(), start + 2 * kSasTokenLifetimeSeconds);
    std::set<std::string> tokens;
    for (const auto& r : server.requests())
        tokens.insert(r.headers.find("Authorization")->second);
    EXPECT_GT(tokens.size(), 4u);  // both entities' tokens, each made more than once
}

TEST_F(Requeue, QueueNamesReachThePathEncodedSegmentBySegment) {
    server.add_dead_letter("orders eu/v2#1", "m1");
    const auto outcome =
        requeue_dead_letters(server.connection_string(), "orders eu/v2#1", kRequeueLimit, options);
    EXPECT_EQ(outcome, (RequeueOutcome{1, 0, std::nullopt}));
    EXPECT_EQ(server.active_bodies("orders eu/v2#1"), (std::vector<std::string>{"m1"}));
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    for (const auto& r : requests)
        EXPECT_TRUE(r.target.starts_with("/orders%20eu/v2%231/")) << r.target;
}

TEST_F(Requeue, AnUnusableConnectionStringMovesNothing) {
    add_dead_letters(2);
    const auto outcome = requeue_dead_letters("Endpoint=sb://x/;SharedAccessKeyName=k", "orders");
    EXPECT_EQ(outcome, (RequeueOutcome{0, 0, "Invalid Service Bus connection string"}));
    EXPECT_TRUE(server.requests().empty());
}

// Purge and clear go through the same client: one run removes at most 5000 messages.
TEST_F(Requeue, ALargeClearTakesTwoRunsAndLeavesTheQueueAlone) {
    add_dead_letters(7000);
    server.add_active("orders", "keep me");
    const std::string dead = dead_letter_entity("orders");
    for (const std::uint64_t expected : {5000u, 2000u, 0u}) {
        const auto cleared =
            sb_receive_delete_messages(server.connection_string(), dead, kRequeueLimit, options);
        ASSERT_TRUE(cleared) << cleared.error();
        EXPECT_EQ(cleared.value(), expected);
    }
    EXPECT_TRUE(server.dead_letters("orders").empty());
    EXPECT_EQ(server.active_bodies("orders"), (std::vector<std::string>{"keep me"}));
}

// Ten thousand dead letters while a few per cent of the sends and completions are refused or
// dropped. The operator runs the requeue again after each stop, as the failure text says.
TEST_F(Requeue, UnderRandomFaultsNothingIsLostAndDuplicatesAreTheFailedCompletions) {
    constexpr int kMessages = 10'000;
    for (const auto& body : bodies(1, kMessages)) {
        auto& m = server.add_dead_letter("orders", body);
        m.properties["Label"] = body;
        m.headers.emplace_back("Origin", "\"" + body + "\"");
    }
    server.set_random_faults(0.03, 0.03, 20261214);

    std::uint64_t reported_duplicates = 0;
    int runs = 0;
    for (; runs < 5000; ++runs) {
        const auto outcome = run();
        reported_duplicates += outcome.possible_duplicates;
        if (!outcome.failure && outcome.moved == 0) break;
    }
    ASSERT_LT(runs, 5000);

    std::map<std::string, int> on_queue;
    for (const auto& m : server.active("orders")) {
        ++on_queue[m.body];
        EXPECT_EQ(m.properties.value("Label", std::string()), m.body);
        const auto origin = std::find_if(m.headers.begin(), m.headers.end(),
                                         [](const auto& h) { return h.first == "Origin"; });
        ASSERT_NE(origin, m.headers.end()) << m.body << " lost its custom property";
        EXPECT_EQ(origin->second, "\"" + m.body + "\"");
    }
    std::set<std::string> dead;
    for (const auto& body : server.dead_letter_bodies("orders"))
        dead.insert(body);
    int duplicates = 0;
    for (const auto& body : bodies(1, kMessages)) {
        const bool queued = on_queue.contains(body);
        EXPECT_TRUE(queued || dead.contains(body)) << body << " was lost";
        if (queued) {
            EXPECT_EQ(on_queue[body], 1) << body << " was sent twice";
        }
        duplicates += queued && dead.contains(body);
    }
    const int failed_completions = server.random_faults_applied(true);
    EXPECT_GT(failed_completions, 0);
    EXPECT_GT(server.random_faults_applied(false), 0);
    EXPECT_EQ(duplicates, failed_completions);
    // The duplicates left behind are exactly the messages whose completion failed (still locked
    // in the sub-queue); every one of them was reported, besides the sends whose answer was lost.
    EXPECT_EQ(dead.size(), static_cast<std::size_t>(failed_completions));
    EXPECT_GE(reported_duplicates, static_cast<std::uint64_t>(duplicates));
}

}  // namespace
}  // namespace zolm::azure
