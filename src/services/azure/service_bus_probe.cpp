/*
 * Tests a queue from end to end by sending it a small marked message and receiving that same
 * message back. probe_service_bus_queue refuses a queue whose active count is not 0, fetches the
 * connection string and hands over to sb_probe_round_trip, which sends, receives under lock,
 * compares bodies and deletes the match. Messages belonging to others are collected while still
 * locked and unlocked after the search, whichever way it ended.
 */
#include "services/azure/service_bus_probe.hpp"

#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "services/azure/service_bus_admin.hpp"
#include "services/azure/service_bus_rest.hpp"

namespace zolm::azure {

namespace {

constexpr std::string_view kNothingBack =
    "Sent a probe message but didn't receive anything back — check receive permissions and that "
    "the queue isn't being drained by another consumer.";

std::uint64_t unix_millis_now() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    // A system clock set before 1970 gives a negative count, which would wrap to a huge unsigned
    // id; it becomes 0 instead.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace

std::string probe_message_body(std::uint64_t probe_id) {
    return fmt::format(R"({{"probe":true,"id":{}}})", probe_id);
}

Result<std::chrono::milliseconds> sb_probe_round_trip(std::string_view connection_string,
                                                      std::string_view queue,
                                                      std::uint64_t probe_id,
                                                      const services::HttpOptions& options) {
    // The steady clock does not jump when the system time is changed. It starts before the client
    // is made, so the result also covers parsing the connection string and any receives of other
    // messages.
    const auto start = std::chrono::steady_clock::now();
    auto client = ServiceBusClient::connect(connection_string, options);
    if (!client) return Error{client.error()};
    // The body is the probe's only mark: it is built once, sent, and compared byte for byte with
    // each body received.
    const std::string body = probe_message_body(probe_id);
    if (auto sent = client->send(queue, body); !sent) return Error{sent.error()};

    // Messages that are not the probe's stay locked until the end, so the broker hands out the
    // next one instead of the same one again; then each is given back.
    std::vector<SbMessage> others;
    // Empty means the search goes on. Each turn of the loop either sets a result or adds one
    // message to the others, whose number is limited, so the loop ends.
    std::optional<Result<std::chrono::milliseconds>> outcome;
    while (!outcome) {
        auto received = client->peek_lock(queue);
        if (!received) {
            outcome = Error{received.error()};
        } else if (!received.value()) {
            outcome = Error{std::string(kNothingBack)};
        } else if (received.value()->body == body) {
            auto completed = client->complete(*received.value());
            if (completed) {
                outcome = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
            } else {
                outcome = Error{fmt::format(
                    "Received the probe message but could not delete it: {}", completed.error())};
            }
        } else if (others.size() == kProbeForeignLimit) {
            // This message is locked too, so it joins the others before the loop ends; otherwise
            // the unlocking below would miss it and the count in the text would be one short.
            others.push_back(std::move(*received.value()));
            outcome = Error{fmt::format(
                "Received {} other messages but not the probe's own; all of them were given back.",
                others.size())};
        } else {
            others.push_back(std::move(*received.value()));
        }
    }
    // A lock that cannot be given back lapses by itself after the queue's lock duration: the
    // message is delayed, never lost.
    for (const auto& message : others)
        (void)client->unlock(message);
    return std::move(*outcome);
}

Result<std::chrono::milliseconds> probe_service_bus_queue(std::string_view subscription,
                                                          std::string_view resource_group,
                                                          std::string_view namespace_name,
                                                          std::string_view queue,
                                                          const services::HttpOptions& options) {
    if (namespace_name.empty()) {
        return Error{"No Service Bus namespace configured for this profile"};
    }
    auto counts = get_queue_counts(subscription, namespace_name, resource_group, queue);
    if (!counts) {
        return Error{fmt::format("Could not read the queue's message count: {}", counts.error())};
    }
    // The count is only a snapshot: a message may still arrive between this check and the send, so
    // the round trip has to cope with messages that are not its own.
    if (counts->active != 0) {
        return Error{
            fmt::format("Refused: queue '{}' holds {} active message(s). The probe runs only on an "
                        "empty queue, "
                        "so it never touches another consumer's message.",
                        queue, counts->active)};
    }
    auto connection = get_sb_connection_string(subscription, resource_group, namespace_name);
    if (!connection) return Error{fmt::format("Auth: {}", connection.error())};
    return sb_probe_round_trip(connection.value(), queue, unix_millis_now(), options);
}

}  // namespace zolm::azure
