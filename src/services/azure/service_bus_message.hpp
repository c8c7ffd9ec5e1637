#pragma once
// One Service Bus message as the broker's REST interface hands it out: its body and the headers
// that describe it, read from the answer into plain values.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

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

    bool operator==(const SbMessage&) const = default;
};

// The message of a successful receive or peek-lock answer from `entity`.
SbMessage received_message(std::string_view entity, services::HttpResponse response);

// The broker properties as a JSON object; an empty object when they are not one.
nlohmann::json broker_properties(std::string_view text);

}  // namespace zolm::azure
