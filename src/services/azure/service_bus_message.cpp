#include "services/azure/service_bus_message.hpp"

#include <algorithm>
#include <utility>

#include "services/azure/json_fields.hpp"

namespace zolm::azure {

namespace {

// A header value as text when every byte is visible ASCII or a tab; empty otherwise.
std::string readable_header(const services::HttpResponse& response, std::string_view name) {
    auto value = response.header(name);
    if (!value) return {};
    const bool readable = std::all_of(value->begin(), value->end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == '\t' || (u >= 0x20 && u <= 0x7E);
    });
    return readable ? std::move(*value) : std::string();
}

}  // namespace

nlohmann::json broker_properties(std::string_view text) {
    if (text.empty()) return nlohmann::json::object();
    auto doc = nlohmann::json::parse(text, nullptr, false);
    return doc.is_object() ? doc : nlohmann::json::object();
}

SbMessage received_message(std::string_view entity, services::HttpResponse response) {
    SbMessage message;
    message.entity = entity;
    message.broker_properties = readable_header(response, "BrokerProperties");
    message.dead_letter_reason = readable_header(response, "DeadLetterReason");
    message.dead_letter_error_description = readable_header(response, "DeadLetterErrorDescription");
    message.body = std::move(response.body);
    const auto properties = broker_properties(message.broker_properties);
    message.message_id = json_text_at(properties, {"MessageId"});
    message.lock_token = json_text_at(properties, {"LockToken"});
    message.sequence_number = json_int64_at(properties, {"SequenceNumber"});
    return message;
}

}  // namespace zolm::azure
