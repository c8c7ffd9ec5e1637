/*
 * Turns an HTTP answer carrying one Service Bus message into an SbMessage, and an SbMessage back
 * into the headers for sending it again. Receiving is lenient: header text that cannot be read or
 * parsed becomes an empty value. Resending is strict: it works from the raw headers kept in the
 * message, not from the values read out of them, and returns an error for a property it cannot
 * carry over. Lists of lower-case names decide which headers are left out and which ones stop the
 * resend.
 */
#include "services/azure/service_bus_message.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "base/text.hpp"
#include "services/azure/json_fields.hpp"

namespace zolm::azure {

namespace {

// A header value as text when every byte is visible ASCII or a tab; empty otherwise.
std::string readable_header(const services::HttpResponse& response, std::string_view name) {
    auto value = response.header(name);
    if (!value) return {};
    // One unreadable byte empties the whole value, not just that character. The cast makes the
    // range test the same whether char is signed or not: the byte 0xC3 compares as 195 and fails
    // the upper bound.
    const bool readable = std::all_of(value->begin(), value->end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u <= 0x7E);
    });
    return readable ? std::move(*value) : std::string();
}

// The broker properties a sender sets, carried onto a requeue as they came.
constexpr std::array<std::string_view, 9> kCarriedBrokerProperties = {
    "CorrelationId",    "SessionId", "PartitionKey", "Label",           "ReplyTo",
    "ReplyToSessionId", "To",        "TimeToLive",   "ForcePersistence"};

// Headers of the answer itself, not properties of the message (lower case).
constexpr std::array<std::string_view, 24> kAnswerHeaders = {"brokerproperties",
                                                             "content-type",
                                                             "content-length",
                                                             "content-encoding",
                                                             "transfer-encoding",
                                                             "connection",
                                                             "keep-alive",
                                                             "date",
                                                             "server",
                                                             "location",
                                                             "strict-transport-security",
                                                             "vary",
                                                             "cache-control",
                                                             "pragma",
                                                             "expires",
                                                             "etag",
                                                             "via",
                                                             "age",
                                                             "alt-svc",
                                                             "set-cookie",
                                                             "trailer",
                                                             "accept-ranges",
                                                             "deadletterreason",
                                                             "deadlettererrordescription"};

// Names the request sets or that would change what it does: a property of that name cannot be
// sent as a header (lower case).
constexpr std::array<std::string_view, 5> kRequestHeaders = {"authorization", "proxy-authorization",
                                                             "host", "expect", "cookie"};

// The comparison is exact, so the caller must lower the name first; "Date" would not be found in a
// list that holds "date".
template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view lower_name) {
    return std::find(names.begin(), names.end(), lower_name) != names.end();
}

}  // namespace

nlohmann::json broker_properties(std::string_view text) {
    if (text.empty()) return nlohmann::json::object();
    // With exceptions switched off, broken JSON parses to a discarded value, which is not an
    // object. Broken text, an array and a bare number therefore all end as the empty object, and
    // received_message can look up its keys without further checks.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    return doc.is_object() ? doc : nlohmann::json::object();
}

SbMessage received_message(std::string_view entity, services::HttpResponse response) {
    SbMessage message;
    message.entity = entity;
    // These three reads must stay ahead of the moves below, which empty the response of its body
    // and headers.
    message.broker_properties = readable_header(response, "BrokerProperties");
    message.dead_letter_reason = readable_header(response, "DeadLetterReason");
    message.dead_letter_error_description = readable_header(response, "DeadLetterErrorDescription");
    message.body = std::move(response.body);
    message.headers = std::move(response.headers);
    const auto properties = broker_properties(message.broker_properties);
    message.message_id = json_text_at(properties, {"MessageId"});
    message.lock_token = json_text_at(properties, {"LockToken"});
    // Left without a value when the property is missing or not a whole number, so a missing number
    // is never mistaken for 0.
    message.sequence_number = json_int64_at(properties, {"SequenceNumber"});
    return message;
}

// Sorts the headers into content type, broker properties and custom ones, then puts them out in
// that order. A message of type text/plain with a custom Color and the broker properties
// {"MessageId":"7","Label":"a","LockToken":"t"} gives Content-Type, BrokerProperties
// {"Label":"a"}, Color and OriginalMessageId "7", quotes included. The first problem found ends
// the call, so a partial list is never returned.
Result<std::vector<services::HttpHeader>> resend_headers(const SbMessage& message) {
    std::vector<services::HttpHeader> out;
    std::optional<std::string> content_type;
    std::optional<std::string> properties_text;
    bool has_original_id = false;
    std::vector<services::HttpHeader> custom;
    for (const auto& header : message.headers) {
        // Header names do not depend on case, so the sorting uses a lowered copy. The name as
        // received is what is sent on and quoted in errors.
        const std::string name = ascii_lower(header.name);
        if (name == "content-type") {
            content_type = header.value;
        } else if (name == "brokerproperties") {
            // Taken from the raw header and not from message.broker_properties, which is empty
            // when the header was unreadable; using that would lose the properties without an
            // error.
            properties_text = header.value;
        } else if (!listed(kAnswerHeaders, name)) {
            if (!services::is_http_token(header.name)) {
                return Error{"it has a custom property whose name is not a valid header name"};
            }
            // This comes after the test for answer headers, so a Date or Server header is quietly
            // left out while a Host or Cookie header stops the resend.
            if (listed(kRequestHeaders, name)) {
                return Error{fmt::format(
                    "its custom property \"{}\" has a name the request uses itself", header.name)};
            }
            // A line break in a value would end the header early and let the rest be read as
            // another header.
            if (!services::is_clean_header_value(header.value)) {
                return Error{
                    fmt::format("the value of its custom property \"{}\" holds a line break or NUL",
                                header.name)};
            }
            // Keeps the first id through repeated requeues: a message first sent as A carries "A"
            // in this property, and when it is requeued again under a newer id B, A stays and B is
            // not recorded.
            has_original_id = has_original_id || name == ascii_lower(kOriginalMessageIdProperty);
            custom.push_back(header);
        }
    }
    // The loop checks only custom properties, so the content type, of which the last one seen
    // counts, is checked here.
    if (content_type && !services::is_clean_header_value(*content_type)) {
        return Error{"its content type holds a line break or NUL"};
    }
    out.push_back({"Content-Type", content_type.value_or(std::string(kMessageContentType))});

    if (properties_text) {
        // Parsed directly instead of through broker_properties(), which would turn broken text
        // into an empty object and hide the loss.
        const auto properties = nlohmann::json::parse(*properties_text, nullptr, false);
        if (!properties.is_object()) return Error{"its broker properties are not a JSON object"};
        auto carried = nlohmann::json::object();
        // Only listed keys are copied, so LockToken, SequenceNumber and any key not in the list
        // stay behind. Values keep their JSON type: a numeric TimeToLive remains a number.
        for (const auto key : kCarriedBrokerProperties) {
            const auto found = properties.find(key);
            if (found != properties.end()) carried[std::string(key)] = *found;
        }
        if (!carried.empty()) {
            // Escaped to ASCII: a header value never holds a line break.
            out.push_back({"BrokerProperties", carried.dump(-1, ' ', true)});
        }
        // The string test has to come before get<std::string>(), which throws on any other type. A
        // missing, empty or non-string id simply adds no property.
        const auto id = properties.find("MessageId");
        if (!has_original_id && id != properties.end() && id->is_string() &&
            !id->get<std::string>().empty()) {
            // A custom property's text goes between double quotes.
            custom.push_back(
                {std::string(kOriginalMessageIdProperty), nlohmann::json(*id).dump(-1, ' ', true)});
        }
    }
    out.insert(out.end(), custom.begin(), custom.end());
    return out;
}

}  // namespace zolm::azure
