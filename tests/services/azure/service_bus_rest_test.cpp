/*
 * Drives the Service Bus REST calls over HTTPS against a local fake broker that checks tokens,
 * keeps queues and can be told to fail. Most tests fill a queue, call send, receive-and-delete,
 * peek or a client method, then compare the returned result with what the broker holds and which
 * requests it saw. The fixture owns one broker; tests that loop over cases and count requests or
 * messages start a fresh one for each row. A shared helper searches errors and diagnostics for the
 * key and for the signatures the broker was shown, so it has to run after the requests it is meant
 * to cover.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "../../fakes/service_bus_server.hpp"
#include "base/clock.hpp"
#include "services/azure/service_bus_rest.hpp"
#include "services/azure/service_bus_sas.hpp"

namespace zolm::azure {
namespace {

using testing::SbFault;
using testing::ServiceBusServer;

// Used for a 401 without a body, by send and by peek. Receive-and-delete gives the shorter form
// below, which leaves out the advice.
constexpr std::string_view kFirewallLong =
    "401 — your IP is not in the Service Bus firewall allowlist. Connect to VPN or add your IP in "
    "the Azure portal (SB namespace → Networking).";
constexpr std::string_view kFirewallShort =
    "401 — your IP is not in the Service Bus firewall allowlist.";

TEST(EntityAddressPath, EncodesEachSegmentAndKeepsTheSubQueue) {
    // The path is split at slashes and each segment is encoded by itself. "a b?x#y" must not open
    // a query or a fragment, and ".." becomes %2E%2E so that it can't climb out of the path. A
    // percent sign is encoded again, so a queue named %24x stays distinct from one that begins
    // with a dollar sign. The dead-letter suffix keeps its literal '$'.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"orders", "orders"},         {"orders/$DeadLetterQueue", "orders/$DeadLetterQueue"},
        {"eu/orders", "eu/orders"},   {"a b?x#y", "a%20b%3Fx%23y"},
        {"../admin", "%2E%2E/admin"}, {"%24x/$DeadLetterQueue", "%2524x/$DeadLetterQueue"},
    };
    for (const auto& [entity, path] : cases)
        EXPECT_EQ(entity_address_path(entity), path) << entity;
    EXPECT_EQ(dead_letter_entity("orders"), "orders/$DeadLetterQueue");
}

class ServiceBusRest : public ::testing::Test {
  protected:
    // Declared before the options because members are initialised in order of declaration, and the
    // options are built from the running server.
    ServiceBusServer server;
    const services::HttpOptions options = server.client_options();

    // Everything of the server's key and of the tokens it was shown must stay out of `text`.
    void expect_no_secret(const std::string& text) {
        // Three fixed searches find the key and the token's telltale words. The loop below adds
        // the signature values themselves, which could leak without either word next to them.
        EXPECT_EQ(text.find(server.key()), std::string::npos) << text;
        EXPECT_EQ(text.find("sig="), std::string::npos) << text;
        EXPECT_EQ(text.find("SharedAccessSignature"), std::string::npos) << text;
        for (const auto& request : server.requests()) {
            const auto token = request.headers.find("Authorization");
            if (token == request.headers.end()) continue;
            // Every Authorization value has to contain "sig=" for this to work. In
            // "sr=x&sig=AB&se=9" the search gives 5, adding 4 skips the name to 9, and the next
            // '&' at 11 leaves two characters, "AB".
            const auto sig = token->second.find("sig=") + 4;
            const auto signature = token->second.substr(sig, token->second.find('&', sig) - sig);
            EXPECT_EQ(text.find(signature), std::string::npos) << text;
        }
    }
};

TEST_F(ServiceBusRest, SendPostsTheBodyUnchangedWithTheDiagnosticLines) {
    // Spaces, quotes, a line break and a two-byte character would each show up if the body were
    // reformatted or encoded again on its way.
    const std::string body = "{\"file\": \"a b.xml\"}\n\xC3\xA9";
    ::testing::internal::CaptureStderr();
    const auto sent = sb_send_message(server.connection_string(), "Orders", body, options);
    // Ends the capture before the first ASSERT, which could leave the test and keep standard error
    // redirected.
    const std::string diagnostics = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(sent) << sent.error();

    ASSERT_EQ(server.active_bodies("Orders"), std::vector<std::string>{body});
    EXPECT_EQ(server.active("Orders")[0].content_type, kMessageContentType);
    EXPECT_EQ(server.auth_failures(), 0);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/Orders/messages");
    // With an Expect header a client may hold back the body until the server sends an interim
    // answer.
    EXPECT_FALSE(requests[0].headers.count("Expect"));
    // The address keeps the name as given; the token signs it lower-cased. (The stand-in's
    // server library shows header values percent-decoded.)
    const auto token = requests[0].headers.find("Authorization")->second;
    EXPECT_TRUE(token.starts_with("SharedAccessSignature sr=https://" + server.host() + "/orders&"))
        << token;

    const std::string host = server.host();
    // The diagnostic gives the length of the key, enough to spot a truncated one without printing
    // it.
    const auto key_len = std::to_string(server.key().size());
    EXPECT_NE(diagnostics.find("[SB Send] endpoint='" + host +
                               "' key_name='RootManageSharedAccessKey' key_len=" + key_len + "\n"),
              std::string::npos)
        << diagnostics;
    EXPECT_NE(diagnostics.find("[SB Send] url: https://" + host + "/Orders/messages\n"),
              std::string::npos);
    EXPECT_NE(diagnostics.find("[SB Send] resource_uri: https://" + host + "/orders\n"),
              std::string::npos);
    // The signed text shows the address percent-encoded with lower-case hex digits. Its line break
    // is printed as a backslash and an n, as the next check requires, so the entry stays on one
    // line.
    EXPECT_NE(diagnostics.find("[SB Send] to_sign: \"https%3a%2f%2f127.0.0.1%3a"),
              std::string::npos);
    EXPECT_NE(diagnostics.find("%2forders\\n"), std::string::npos);
    // The blank after "Created" separates the status from the body, which is empty here; a body
    // would follow it on the same line.
    EXPECT_NE(diagnostics.find("[SB Send] response: 201 Created \n"), std::string::npos);
    expect_no_secret(diagnostics);
}

TEST_F(ServiceBusRest, TheTokenSentExpiresThreeHundredSecondsFromNow) {
    // Taken before and after the send because the second may change in between. With readings of
    // 1000 and 1001, both 1300 and 1301 are correct expiry times.
    const auto before = unix_seconds_now();
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(sb_send_message(server.connection_string(), "q", "x", options));
    ::testing::internal::GetCapturedStderr();
    const auto after = unix_seconds_now();
    const auto token = server.requests().at(0).headers.find("Authorization")->second;
    // Adding 4 skips the name and both signs around it, so the number runs from there to the next
    // '&'.
    const auto se_at = token.find("&se=") + 4;
    const auto se = std::stoull(token.substr(se_at, token.find('&', se_at) - se_at));
    EXPECT_GE(se, before + 300);
    EXPECT_LE(se, after + 300);
}

TEST_F(ServiceBusRest, SendRefusesAnIncompleteConnectionStringBeforeAnyDiagnostic) {
    const std::string key = server.key();
    // The endpoint flag reads true when the endpoint is missing and false when it is there, as the
    // first two rows show. The rule name is printed as given and the key only by its length. In
    // the fourth row that length is 0, because the key was swallowed by the endpoint piece.
    const std::pair<std::string, std::string> cases[] = {
        {"Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=Root",
         "Invalid connection string (endpoint=false, key_name=Root, key_len=0)"},
        {"SharedAccessKeyName=Root;SharedAccessKey=" + key,
         "Invalid connection string (endpoint=true, key_name=Root, key_len=" +
             std::to_string(key.size()) + ")"},
        // A host that would send the token somewhere else is refused, and not shown: without its
        // separator the key itself ends up in the host.
        {"Endpoint=sb://evil.example/x?;SharedAccessKey=" + key,
         "Invalid connection string (endpoint host refused, key_name=, key_len=" +
             std::to_string(key.size()) + ")"},
        {"Endpoint=sb://ns.servicebus.windows.net/SharedAccessKey=" + key +
             ";SharedAccessKeyName=Root",
         "Invalid connection string (endpoint host refused, key_name=Root, key_len=0)"},
        {"", "Invalid connection string (endpoint=true, key_name=, key_len=0)"},
    };
    for (const auto& [connection, text] : cases) {
        ::testing::internal::CaptureStderr();
        const auto sent = sb_send_message(connection, "orders", "x", options);
        // A refused string must leave no trace on standard error, not even the line that names the
        // endpoint.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error(), text);
        expect_no_secret(sent.error());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ServiceBusRest, SendFailuresCarryTheStatusButNoSecret) {
    EXPECT_EQ(kFirewallLong.size(), 142u);
    struct Case {
        SbFault fault;
        std::string text;
    };
    // A 401 without a body is read as a firewall refusal, while one with a body is reported like
    // any other status. An unassigned code such as 599 gets a fixed phrase in place of a reason.
    // The mask in the last row replaces the whole echoed token and leaves the "got " before it.
    const Case cases[] = {
        {{401}, std::string(kFirewallLong)},
        {{401, "<Error>expired</Error>"}, "SB returned 401 Unauthorized: <Error>expired</Error>"},
        {{403, "<Error>no rights</Error>"}, "SB returned 403 Forbidden: <Error>no rights</Error>"},
        {{500}, "SB returned 500 Internal Server Error: "},
        {{599, "odd"}, "SB returned 599 <unknown status code>: odd"},
        // A gateway that echoes what it was sent: the token is masked out of the text.
        {{502, "got ", false, 0, -1, true}, "SB returned 502 Bad Gateway: got ••••••••"},
    };
    for (const auto& c : cases) {
        server.set_fault(c.fault);
        ::testing::internal::CaptureStderr();
        const auto sent = sb_send_message(server.connection_string(), "orders", "x", options);
        const auto diagnostics = ::testing::internal::GetCapturedStderr();
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error(), c.text);
        expect_no_secret(sent.error());
        // The response line of the diagnostics shows the body as well, so an echoed token has to
        // be masked there too.
        expect_no_secret(diagnostics);
    }
    EXPECT_TRUE(server.active_bodies("orders").empty());
}

TEST_F(ServiceBusRest, TheStandInRefusesEveryTokenItShouldNot) {
    // This checks the fake broker itself. If it let every token in, the zero counts of refused
    // requests in the other tests would prove nothing.
    const std::string host = server.host();
    const std::string key = server.key();
    const auto now = unix_seconds_now();
    const std::string name = ServiceBusServer::kKeyName;
    // A token signed for the namespace, with an empty entity, is valid for the queues below it.
    // One for "order" is not valid for "orders": the scope goes by path segments and not by
    // leading characters.
    const std::pair<std::string, std::string> tokens[] = {
        {"good", make_sas_token(host, name, key, "orders", now + 300).text},
        {"parent", make_sas_token(host, name, key, "", now + 300).text},
        {"wrong key", make_sas_token(host, name, "bm9wZQ==", "orders", now + 300).text},
        {"wrong rule", make_sas_token(host, "Listen", key, "orders", now + 300).text},
        {"other entity", make_sas_token(host, name, key, "order", now + 300).text},
        {"expired", make_sas_token(host, name, key, "orders", now - 1).text},
    };
    // Sends by way of the plain HTTP client, because the send function would build a correct token
    // of its own.
    services::HttpClient http(options);
    int accepted = 0;
    for (const auto& [label, token] : tokens) {
        const auto response = http.send(
            {"POST", "https://" + host + "/orders/messages", {{"Authorization", token}}, label});
        ASSERT_TRUE(response) << response.error();
        // The comparison adds 1 or 0. Together with the count of refusals after the loop it
        // accounts for the six tokens: two accepted and four refused.
        accepted += response->status == 201;
        EXPECT_EQ(response->status, label == "good" || label == "parent" ? 201 : 401) << label;
    }
    EXPECT_EQ(accepted, 2);
    EXPECT_EQ(server.auth_failures(), 4);

    // Through the send: the refusal's body is carried in the text.
    const std::string wrong =
        "Endpoint=sb://" + host + "/;SharedAccessKeyName=" + name + ";SharedAccessKey=bm9wZQ==";
    ::testing::internal::CaptureStderr();
    // The broker explains its refusal in a body, so this 401 keeps the status text and is not
    // taken for the firewall case.
    const auto sent = sb_send_message(wrong, "orders", "x", options);
    ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(sent);
    EXPECT_TRUE(sent.error().starts_with("SB returned 401 Unauthorized: <Error>")) << sent.error();
}

TEST_F(ServiceBusRest, SendResponseLineShowsAtMostTwoHundredBytesOnACharacterBoundary) {
    const std::string ascii(300, 'a');
    // The two-byte character takes up bytes 200 and 201. A cut at 200 would split it, so the shown
    // text has to stop at 199, one byte below the limit. The plain string above fills all 200.
    const std::string cut = std::string(199, 'b') + "\xC3\xA9" + std::string(99, 'c');
    const std::pair<std::string, std::string> cases[] = {
        {ascii, ascii.substr(0, 200)},
        {cut, cut.substr(0, 199)},
    };
    for (const auto& [body, shown] : cases) {
        // A fault with status 201 is no failure; it only gives the successful answer a body to
        // show.
        server.set_fault({201, body});
        ::testing::internal::CaptureStderr();
        const auto sent = sb_send_message(server.connection_string(), "orders", "x", options);
        const auto diagnostics = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(sent);
        // The line break right after the expected text makes this a check of the upper limit too,
        // since one more byte would come before it.
        EXPECT_NE(diagnostics.find("[SB Send] response: 201 Created " + shown + "\n"),
                  std::string::npos)
            << diagnostics;
    }
}

TEST_F(ServiceBusRest, ReceiveDeleteCountsUntilEmptyOrTheLimit) {
    // The limit and the expected number of deletions are separate columns, because a queue may run
    // empty first.
    struct Case {
        int messages;
        std::uint64_t max;
        std::uint64_t deleted;
        std::size_t requests;
    };
    // Each request removes at most one message. Below the limit one more request is needed to
    // learn that the queue is empty, so 3 messages cost 4 requests. When the limit is reached no
    // such request follows: 5 messages with a limit of 3 cost 3 and leave 2.
    const Case cases[] = {
        {0, 0, 0, 0},  // no request at all
        {0, 5000, 0, 1},
        {3, 5000, 3, 4},  // the fourth request finds the queue empty
        {5, 3, 3, 3},
    };
    for (const auto& c : cases) {
        // A new broker for each row keeps the counts of requests and messages from adding up over
        // the loop.
        ServiceBusServer fresh;
        for (int i = 0; i < c.messages; ++i)
            fresh.add_active("orders", "m" + std::to_string(i));
        // Stays in place in every row, to show that clearing a queue doesn't reach into its dead
        // letters.
        fresh.add_dead_letter("orders", "dead");
        const auto deleted = sb_receive_delete_messages(fresh.connection_string(), "orders", c.max,
                                                        fresh.client_options());
        ASSERT_TRUE(deleted) << deleted.error();
        EXPECT_EQ(deleted.value(), c.deleted);
        EXPECT_EQ(fresh.requests().size(), c.requests);
        // The subtraction is unsigned, so a row must not expect more deletions than it has
        // messages.
        EXPECT_EQ(fresh.active("orders").size(), c.messages - c.deleted);
        EXPECT_EQ(fresh.dead_letter_bodies("orders"), std::vector<std::string>{"dead"});
        for (const auto& r : fresh.requests()) {
            EXPECT_EQ(r.method, "DELETE");
            EXPECT_EQ(r.target, "/orders/messages/head?timeout=5");
        }
    }
}

TEST_F(ServiceBusRest, ReceiveDeleteClearsTheDeadLetterSubQueueOnly) {
    server.add_active("orders", "live");
    server.add_dead_letter("orders", "d1");
    server.add_dead_letter("orders", "d2");
    // Clearing dead letters is the same call with the sub-queue's path as the entity; there is no
    // separate mode for it. The live message is there to catch a request that goes to the parent
    // queue.
    const auto deleted = sb_receive_delete_messages(server.connection_string(),
                                                    dead_letter_entity("orders"), 5000, options);
    ASSERT_TRUE(deleted) << deleted.error();
    EXPECT_EQ(deleted.value(), 2u);
    EXPECT_TRUE(server.dead_letters("orders").empty());
    EXPECT_EQ(server.active_bodies("orders"), std::vector<std::string>{"live"});
    EXPECT_EQ(server.requests()[0].target, "/orders/$DeadLetterQueue/messages/head?timeout=5");
    EXPECT_EQ(server.auth_failures(), 0);
}

TEST_F(ServiceBusRest, ReceiveDeleteFailures) {
    // The size is in bytes. The text has 59 characters, and the dash takes three bytes in UTF-8,
    // which gives 61.
    EXPECT_EQ(kFirewallShort.size(), 61u);
    struct Case {
        SbFault fault;
        std::string text;
        std::size_t left;  // of three messages
    };
    // A failure midway returns only the error: in the third row one message is already gone, and
    // the result doesn't say so. In the last row the echoed token gives the 401 a body, so the
    // masked text is shown and not the firewall hint.
    const Case cases[] = {
        {{401}, std::string(kFirewallShort), 3},
        {{403, "denied"}, "SB returned 403 Forbidden: denied", 3},
        // The first request removes one message; the second fails, and the first stays removed.
        {{500, "boom", false, 1}, "SB returned 500 Internal Server Error: boom", 2},
        {{401, "", false, 0, -1, true}, "SB returned 401 Unauthorized: ••••••••", 3},
    };
    for (const auto& c : cases) {
        ServiceBusServer fresh;
        for (int i = 0; i < 3; ++i)
            fresh.add_active("orders", "m");
        fresh.set_fault(c.fault);
        const auto deleted = sb_receive_delete_messages(fresh.connection_string(), "orders", 5000,
                                                        fresh.client_options());
        ASSERT_FALSE(deleted);
        EXPECT_EQ(deleted.error(), c.text);
        EXPECT_EQ(fresh.active("orders").size(), c.left);
        EXPECT_EQ(deleted.error().find(fresh.key()), std::string::npos);
    }

    // In the last string the text before '@' would count as user information in a URL, so the
    // request and its token would go to the host after it. Unlike the send, this call gives one
    // fixed text for every invalid string.
    const std::string invalid[] = {
        "",
        "Endpoint=sb://ns.servicebus.windows.net/;SharedAccessKeyName=Root",
        "Endpoint=sb://" + server.host() + "@evil.example/;SharedAccessKey=" + server.key(),
    };
    for (const auto& connection : invalid) {
        const auto deleted = sb_receive_delete_messages(connection, "orders", 5, options);
        ASSERT_FALSE(deleted);
        EXPECT_EQ(deleted.error(), "Invalid Service Bus connection string");
    }
    // The loop above talked to brokers of its own, so the fixture's must have seen nothing at all.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(ServiceBusRest, PeekLockCompleteAndUnlock) {
    auto client = ServiceBusClient::connect(server.connection_string(), options);
    ASSERT_TRUE(client) << client.error();
    server.add_dead_letter("orders", "first");
    server.add_dead_letter("orders", "second");
    const std::string entity = dead_letter_entity("orders");

    // A locked message is not handed out twice.
    auto first = client->peek_lock(entity);
    auto second = client->peek_lock(entity);
    // The answer has two layers: the result tells whether the request worked, and the optional
    // inside it whether there was a message. Both have to be checked before the message is read.
    ASSERT_TRUE(first && first.value() && second && second.value());
    EXPECT_EQ(first.value()->body, "first");
    EXPECT_EQ(second.value()->body, "second");
    EXPECT_FALSE(first.value()->lock_token.empty());
    EXPECT_EQ(first.value()->dead_letter_reason, "MaxDeliveryCountExceeded");
    EXPECT_EQ(server.requests()[0].method, "POST");
    EXPECT_EQ(server.requests()[0].target, "/orders/$DeadLetterQueue/messages/head?timeout=5");
    // A POST without a body still has to state its length, here as an explicit zero.
    EXPECT_EQ(server.requests()[0].headers.find("Content-Length")->second, "0");
    auto none = client->peek_lock(entity);
    ASSERT_TRUE(none);
    // With both messages locked the queue looks empty, which is a success without a message and
    // not an error.
    EXPECT_FALSE(none.value());

    // Unlocking hands the message back; completing removes it for good.
    ASSERT_TRUE(client->unlock(*first.value()));
    ASSERT_TRUE(client->complete(*second.value()));
    EXPECT_EQ(server.dead_letter_bodies("orders"), std::vector<std::string>{"first"});
    auto again = client->peek_lock(entity);
    ASSERT_TRUE(again && again.value());
    EXPECT_EQ(again.value()->body, "first");
    // Every lock gets a new token, so the one held in the first result became worthless when that
    // message was unlocked.
    EXPECT_NE(again.value()->lock_token, first.value()->lock_token);

    // A lock that is no longer held cannot settle anything.
    const auto stale = client->complete(*first.value());
    // The message is locked again at this point, but under another token. The broker answers 404
    // and the message stays where it is.
    ASSERT_FALSE(stale);
    EXPECT_TRUE(stale.error().starts_with("SB returned 404 Not Found: ")) << stale.error();
    SbMessage unlocked = *again.value();
    // Works on a copy, so the real token remains in the peeked result. An empty token is refused
    // with a text of its own and not with a broker status.
    unlocked.lock_token.clear();
    EXPECT_EQ(client->unlock(unlocked).error(), "The message holds no lock");
    EXPECT_EQ(server.dead_letter_bodies("orders"), std::vector<std::string>{"first"});
    EXPECT_EQ(server.auth_failures(), 0);
}

// The sequence a requeue follows: a send that fails leaves the dead letter where it was.
TEST_F(ServiceBusRest, AMoveThatCannotSendLosesNothing) {
    auto client = ServiceBusClient::connect(server.connection_string(), options);
    ASSERT_TRUE(client);
    server.add_dead_letter("orders", "precious");
    server.add_dead_letter("orders", "moved");
    const std::string entity = dead_letter_entity("orders");

    auto message = client->peek_lock(entity);
    ASSERT_TRUE(message && message.value());
    // Set after the lock was taken, so the single failure hits the send. The unlock that follows
    // gets through again.
    server.set_fault({403, "send refused", false, 0, 1});
    const auto sent = client->send("orders", message.value()->body);
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error(), "SB returned 403 Forbidden: send refused");
    ASSERT_TRUE(client->unlock(*message.value()));

    // Both attempts now go through: the first message again, then the second.
    for (const char* expected : {"precious", "moved"}) {
        auto next = client->peek_lock(entity);
        ASSERT_TRUE(next && next.value());
        EXPECT_EQ(next.value()->body, expected);
        // The copy is sent before the dead letter is completed. If the work stops between the two
        // steps, the message exists twice; in the opposite order it would be lost.
        ASSERT_TRUE(client->send("orders", next.value()->body));
        ASSERT_TRUE(client->complete(*next.value()));
    }
    EXPECT_TRUE(server.dead_letters("orders").empty());
    EXPECT_EQ(server.active_bodies("orders"), (std::vector<std::string>{"precious", "moved"}));
}

TEST_F(ServiceBusRest, PeekDeadLettersReadsAndReleasesThem) {
    // Numbering the reason and the description along with the body shows up fields that were mixed
    // up between messages.
    for (int i = 1; i <= 3; ++i)
        server.add_dead_letter("orders", "body " + std::to_string(i), "Reason" + std::to_string(i),
                               "Description " + std::to_string(i));
    const auto peeked = peek_dead_letters(server.connection_string(), "orders", 10, options);
    ASSERT_TRUE(peeked) << peeked.error();
    ASSERT_EQ(peeked->size(), 3u);
    const auto& first = peeked.value()[0];
    EXPECT_EQ(first.message_id, "msg-0001");
    EXPECT_EQ(first.enqueued_time_utc, "Sat, 14 Dec 2024 10:00:00 GMT");
    EXPECT_EQ(first.delivery_count, 1);
    EXPECT_EQ(first.dead_letter_reason, "Reason1");
    EXPECT_EQ(first.dead_letter_error_description, "Description 1");
    EXPECT_EQ(first.body, "body 1");
    EXPECT_EQ(peeked.value()[2].body, "body 3");

    // Four peek-locks (the fourth finds nothing), then the three locks given back.
    std::vector<std::string> methods;
    for (const auto& r : server.requests())
        methods.push_back(r.method);
    // All the locks are held until the collecting is over. A message released at once would be
    // available again, and the next request could return the same one.
    EXPECT_EQ(methods,
              (std::vector<std::string>{"POST", "POST", "POST", "POST", "PUT", "PUT", "PUT"}));
    // Nothing stays locked, so a clear right after the peek gets every message.
    const auto cleared = sb_receive_delete_messages(server.connection_string(),
                                                    dead_letter_entity("orders"), 10, options);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared.value(), 3u);
}

TEST_F(ServiceBusRest, PeekTakesAtMostItsLimit) {
    for (int i = 0; i < 12; ++i)
        server.add_dead_letter("orders", std::to_string(i));
    // Twelve messages wait and ten come back, so this also pins the limit constant at ten.
    const auto peeked =
        peek_dead_letters(server.connection_string(), "orders", kPeekLimit, options);
    ASSERT_TRUE(peeked);
    EXPECT_EQ(peeked->size(), 10u);
    std::size_t locks = 0;
    for (const auto& r : server.requests())
        locks += r.method == "POST";
    // Once the limit is reached no further request is made to find out whether more messages
    // follow.
    EXPECT_EQ(locks, 10u);
    EXPECT_EQ(server.dead_letters("orders").size(), 12u);
}

TEST_F(ServiceBusRest, PeekedMessageFieldsFromUnusualAnswers) {
    // The record kept by the broker is altered through the returned reference, each time before
    // the next message is added.
    auto& bare = server.add_dead_letter("orders", "no properties");
    bare.broker_properties = "";
    auto& fraction = server.add_dead_letter("orders", "count with a fraction");
    // The number 7 is not a string, so the id stays empty. The count 2.0 is not an integer, so it
    // reads as 0. Neither stops the valid time beside them from being read.
    fraction.broker_properties = R"({"MessageId":7,"DeliveryCount":2.0,"EnqueuedTimeUtc":"t"})";
    // The byte outside ASCII makes the whole reason come out empty, while the tab in the
    // description is kept.
    auto& wide =
        server.add_dead_letter("orders", "reason with a wide byte", "caf\xC3\xA9", "ok\tfine");
    // The character's first byte is number 8192 and its other two lie beyond the limit. The cut
    // leaves that single byte, which is replaced by U+FFFD, so the expected body is 8191 + 3 =
    // 8194 bytes long and slightly above the limit.
    std::string big(8191, 'x');
    big += "\xE2\x82\xAC";  // a three-byte character across the 8192-byte limit
    big += std::string(10'000 - big.size(), 'y');
    server.add_dead_letter("orders", big);
    (void)wide;

    const auto peeked = peek_dead_letters(server.connection_string(), "orders", 10, options);
    ASSERT_TRUE(peeked) << peeked.error();
    ASSERT_EQ(peeked->size(), 4u);
    const auto& m = peeked.value();
    EXPECT_EQ(m[0].message_id, "");
    EXPECT_EQ(m[0].enqueued_time_utc, "");
    EXPECT_EQ(m[0].delivery_count, 0);
    EXPECT_EQ(m[1].message_id, "");  // not a string
    EXPECT_EQ(m[1].delivery_count, 0);
    EXPECT_EQ(m[1].enqueued_time_utc, "t");
    EXPECT_EQ(m[2].dead_letter_reason, "");
    EXPECT_EQ(m[2].dead_letter_error_description, "ok\tfine");
    EXPECT_EQ(m[3].body, std::string(8191, 'x') + "\xEF\xBF\xBD");
}

TEST_F(ServiceBusRest, PeekFailuresDiscardWhatWasCollected) {
    struct Case {
        SbFault fault;
        std::string text;
    };
    // In the last row three locks succeed and the fourth request fails. The fault applies once, so
    // the unlocks after it get through. The three messages already read are dropped, and the
    // caller receives only the error.
    const Case cases[] = {
        {{401}, std::string(kFirewallLong)},
        {{401, "expired"}, "SB returned 401 Unauthorized: expired"},
        {{403, "denied"}, "SB returned 403 Forbidden: denied"},
        {{500, "boom", false, 3, 1}, "SB returned 500 Internal Server Error: boom"},
    };
    for (const auto& c : cases) {
        ServiceBusServer fresh;
        for (int i = 0; i < 5; ++i)
            fresh.add_dead_letter("orders", "m");
        fresh.set_fault(c.fault);
        const auto peeked =
            peek_dead_letters(fresh.connection_string(), "orders", 10, fresh.client_options());
        ASSERT_FALSE(peeked);
        EXPECT_EQ(peeked.error(), c.text);
        // Messages locked before the failure are given back, not left locked.
        for (const auto& message : fresh.dead_letters("orders"))
            EXPECT_TRUE(message.lock_token.empty());
        // Peeking must not remove a message, even when it is broken off halfway.
        EXPECT_EQ(fresh.dead_letters("orders").size(), 5u);
    }
    const auto invalid = peek_dead_letters("SharedAccessKey=abc", "orders", 10, options);
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error(), "Invalid Service Bus connection string");
}

TEST_F(ServiceBusRest, AStalledBrokerEndsAtTheClientTimeOut) {
    server.add_dead_letter("orders", "m");
    // Makes the broker hold back its answer, so only the client's own limit can end the call.
    server.set_fault({0, "", true});
    // At 300 ms each, the three calls take about 0.9 s together. The bound of 9 s leaves room for
    // a slow machine, yet a single call that waited the default 10 s would break it.
    const auto quick = server.client_options(std::chrono::milliseconds(300));
    const auto started = std::chrono::steady_clock::now();

    ::testing::internal::CaptureStderr();
    const auto sent = sb_send_message(server.connection_string(), "orders", "x", quick);
    ::testing::internal::GetCapturedStderr();
    const auto deleted = sb_receive_delete_messages(server.connection_string(), "orders", 5, quick);
    const auto peeked = peek_dead_letters(server.connection_string(), "orders", 10, quick);

    const auto elapsed = std::chrono::steady_clock::now() - started;
    // Each at the client's limit, not at the stand-in's default one (10 s).
    EXPECT_LT(elapsed, std::chrono::seconds(9));
    // Reading the errors relies on all three calls having failed. The shared prefix sets a
    // transport failure apart from a status the broker returned.
    for (const std::string& error : {sent.error(), deleted.error(), peeked.error()}) {
        EXPECT_TRUE(error.starts_with("HTTP error: ")) << error;
        EXPECT_NE(error.find("timed out"), std::string::npos) << error;
        expect_no_secret(error);
    }
}

}  // namespace
}  // namespace zolm::azure
