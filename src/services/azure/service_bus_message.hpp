#pragma once
// One Service Bus message as the broker's REST interface hands it out: its body and the headers
// that describe it, read from the answer into plain values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.hpp"
#include "services/http_client.hpp"

namespace zolm::azure {

// The content type a message is sent with.
inline constexpr std::string_view kMessageContentType =
    "application/atom+xml;type=entry;charset=utf-8";

// One message as the broker handed it out.
struct SbMessage {
    std::string entity;  // where it came from
    std::string body;    // raw bytes
    // The "BrokerProperties" header and the two dead-letter headers, each empty when missing or
    // not readable (a byte outside visible ASCII and tab).
    std::string broker_properties;
    std::string dead_letter_reason;
    std::string dead_letter_error_description;
    // From the broker properties; the lock token and sequence number address a peek-locked
    // message for `complete` and `unlock`.
    std::string message_id;
    std::string lock_token;
    std::optional<std::int64_t> sequence_number;
    // Every header of the answer as it came: with the content type and the raw broker properties,
    // the custom properties, each a header of its own.
    std::vector<services::HttpHeader> headers;

    bool operator==(const SbMessage&) const = default;
};

// The custom property a requeued message keeps its former MessageId in: it is sent without one,
// so that a queue with duplicate detection does not drop it as already seen.
inline constexpr std::string_view kOriginalMessageIdProperty = "OriginalMessageId";

// The message of a successful receive or peek-lock answer from `entity`.
SbMessage received_message(std::string_view entity, services::HttpResponse response);

// The broker properties as a JSON object; an empty object when they are not one.
nlohmann::json broker_properties(std::string_view text);

// The headers that send a received message on with its properties (besides Authorization): its
// content type (the default one when it had none), the broker properties a sender may set
// (CorrelationId, SessionId, PartitionKey, Label, ReplyTo, ReplyToSessionId, To, TimeToLive,
// ForcePersistence; not MessageId, nor its past ScheduledEnqueueTimeUtc, nor what the broker
// keeps), and every custom property with its value as it came, but for the two the broker marks a
// dead letter with. Its MessageId goes into the custom property OriginalMessageId unless that
// holds an earlier one. A property that cannot be sent as it came (broker properties that are not
// a JSON object, a name that is not a header name or is one the request sets itself, a value with
// a line break or NUL) is never dropped: the text says which one and why.
Result<std::vector<services::HttpHeader>> resend_headers(const SbMessage& message);

}  // namespace zolm::azure
