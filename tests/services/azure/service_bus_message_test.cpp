// The headers a received message is sent on with: what is carried, what stays behind, and what
// makes a message unsendable rather than quietly poorer.

#include "services/azure/service_bus_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolm::azure {
namespace {

using services::HttpHeader;

// Every other field keeps its default, so the results below depend on the headers alone.
SbMessage message_with(std::vector<HttpHeader> headers) {
    SbMessage message;
    message.headers = std::move(headers);
    return message;
}

TEST(ResendHeaders, CarryWhatASenderSetsAndNothingTheBrokerKeeps) {
    // The broker's own bookkeeping is dropped from the JSON, as is the scheduled time, leaving
    // Label, SessionId and TimeToLive. The escape in the label must come out still escaped, which
    // keeps the header value plain ASCII.
    const auto headers = resend_headers(message_with({
        {"Content-Type", "text/plain"},
        {"BrokerProperties",
         R"({"DeliveryCount":4,"EnqueuedSequenceNumber":9,"EnqueuedTimeUtc":"Sat, 14 Dec 2024 )"
         R"(10:00:00 GMT","Label":"caf\u00e9","LockToken":"abc","LockedUntilUtc":"x",)"
         R"("MessageId":"id \"1\"","ScheduledEnqueueTimeUtc":"Sat, 14 Dec 2024 10:00:00 GMT",)"
         R"("SequenceNumber":9,"SessionId":"s","State":"Active","TimeToLive":60.5})"},
        {"DeadLetterReason", "MaxDeliveryCountExceeded"},
        {"DeadLetterErrorDescription", "too many"},
        {"Date", "Sat, 14 Dec 2024 10:00:00 GMT"},
        {"Transfer-Encoding", "chunked"},
        {"Region", "\"eu\""},
    }));
    ASSERT_TRUE(headers) << headers.error();
    // Order counts in this comparison. Carried headers keep their places, and the message id moves
    // to the end as a custom property, written as a quoted JSON string.
    EXPECT_EQ(
        headers.value(),
        (std::vector<HttpHeader>{
            {"Content-Type", "text/plain"},
            {"BrokerProperties", R"({"Label":"caf\u00e9","SessionId":"s","TimeToLive":60.5})"},
            {"Region", "\"eu\""},
            {"OriginalMessageId", R"("id \"1\"")"}}));
}

TEST(ResendHeaders, KeepAnEarlierOriginalIdAndDefaultTheContentType) {
    // Taking out MessageId leaves no broker properties, so that header vanishes instead of being
    // sent as an empty object. The id from the first sending wins over "second", so repeated
    // resends still point at the first message.
    const auto headers = resend_headers(message_with({
        {"BrokerProperties", R"({"MessageId":"second"})"},
        {"OriginalMessageId", "\"first\""},
    }));
    ASSERT_TRUE(headers) << headers.error();
    EXPECT_EQ(headers.value(),
              (std::vector<HttpHeader>{{"Content-Type", std::string(kMessageContentType)},
                                       {"OriginalMessageId", "\"first\""}}));
}

TEST(ResendHeaders, RefuseWhatCannotBeSentAsItCame) {
    struct Case {
        HttpHeader header;
        std::string reason;
    };
    // Each header is tried alone, so the reason can come from nothing else. The byte 0xFF is not
    // valid UTF-8, which makes the properties unreadable as JSON. The explicit length 12 covers
    // ten characters, the NUL and the x; without it the string would end at the NUL and the case
    // would test nothing.
    for (const auto& c : std::vector<Case>{
             {{"BrokerProperties", "[1]"}, "its broker properties are not a JSON object"},
             {{"BrokerProperties", "{\"Label\":\"\xff\"}"},
              "its broker properties are not a JSON object"},
             {{"My Property", "1"},
              "it has a custom property whose name is not a valid header name"},
             {{"Host", "\"x\""}, "its custom property \"Host\" has a name the request uses itself"},
             {{"Note", "a\r\nInjected: yes"},
              "the value of its custom property \"Note\" holds a line break or NUL"},
             {{"Content-Type", std::string("text/plain\0x", 12)},
              "its content type holds a line break or NUL"},
         }) {
        SCOPED_TRACE(c.header.name);
        const auto headers = resend_headers(message_with({c.header}));
        ASSERT_FALSE(headers);
        EXPECT_EQ(headers.error(), c.reason);
    }
}

}  // namespace
}  // namespace zolm::azure
