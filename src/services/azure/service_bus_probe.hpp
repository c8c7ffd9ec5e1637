#pragma once
// The Service Bus round-trip probe: one small message sent to a queue and received back.
//
// The probe never destroys someone else's message. It runs only on a queue whose active count
// reads 0, receives with a lock (never receive-and-delete), deletes only the message that carries
// its own id, and gives back the lock of anything else it was handed. The connection string is
// used in memory only.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "services/http_client.hpp"

namespace zolm::azure {

// At most this many other messages are held under lock while looking for the probe's own.
inline constexpr std::size_t kProbeForeignLimit = 10;

// {"probe":true,"id":<id>}
std::string probe_message_body(std::uint64_t probe_id);

// Sends the probe message and receives it back; the time from the send to its deletion.
Result<std::chrono::milliseconds> sb_probe_round_trip(std::string_view connection_string,
                                                      std::string_view queue,
                                                      std::uint64_t probe_id,
                                                      const services::HttpOptions& options = {});

// The whole probe of one queue of the profile's namespace: the refusal of a queue that is not
// empty (its counts read through az), the connection string, then the round trip, with the
// current Unix time in milliseconds as the probe's id.
Result<std::chrono::milliseconds> probe_service_bus_queue(
    std::string_view subscription, std::string_view resource_group, std::string_view namespace_name,
    std::string_view queue, const services::HttpOptions& options = {});

}  // namespace zolm::azure
