#pragma once
// Moving a queue's dead letters back onto the queue, one at a time, without ever losing one.
//
// Each message is peek-locked in the dead-letter sub-queue, sent to the queue with its body and
// properties (resend_headers: a new MessageId, the former one kept as OriginalMessageId), and only
// then completed (removed) in the sub-queue. A message whose properties cannot all be sent as they
// came stays in the sub-queue, locked until the run ends, and the run goes on with the next. A refused send gives the lock back and stops the run:
// the message stays dead-lettered. A failed completion leaves the message in both places (a
// duplicate, counted), never in neither; the run goes on, and if the same message (the same
// sequence number) is handed out again in that run it is only completed, not sent a second time.
// A message without a sequence number is always sent: its MessageId may be another's too.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/azure/service_bus_rest.hpp"

namespace zolm::azure {

// The most messages one requeue run moves.
inline constexpr std::uint64_t kRequeueLimit = 5000;

struct RequeueOutcome {
    std::uint64_t moved = 0;  // bodies now on the queue, each counted once
    // Moved messages that may still be in the dead-letter sub-queue as well: their completion
    // failed, or their send's answer was lost.
    std::uint64_t possible_duplicates = 0;
    // Why the run stopped early (the text names how many were moved before), or which messages
    // it left in the sub-queue and why; none when it emptied the sub-queue or reached its limit.
    std::optional<std::string> failure;

    bool operator==(const RequeueOutcome&) const = default;
};

// Up to `limit` messages through one client (one connection, tokens renewed before they expire).
RequeueOutcome requeue_dead_letters(ServiceBusClient& client, std::string_view queue,
                                    std::uint64_t limit = kRequeueLimit);

// The same from a connection string; an unusable one is the run's failure.
RequeueOutcome requeue_dead_letters(std::string_view connection_string, std::string_view queue,
                                    std::uint64_t limit = kRequeueLimit,
                                    const services::HttpOptions& options = {});

}  // namespace zolm::azure
