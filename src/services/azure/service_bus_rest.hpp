#pragma once
// Service Bus messaging over its REST interface, signed with shared-access-signature tokens made
// from the key of the namespace's connection string.
//
// Every operation here blocks until the broker has answered (or the client's time-out has run
// out); the views call them inside blocking jobs. The key, the tokens and the connection string
// are secrets: they go into the Authorization header and nowhere else, never into an error text,
// a diagnostic line or a file.
//
// Moving a message without ever losing it (requeueing a dead letter) takes three steps:
// `peek_lock` it from the source, `send` its body to the target, then `complete` it on the
// source; when the send fails, `unlock` hands it back to the source untouched. A failure of the
// completion leaves the message in both places, never in neither.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "base/clock.hpp"
#include "base/result.hpp"
#include "services/azure/service_bus_admin.hpp"
#include "services/azure/service_bus_message.hpp"
#include "services/http_client.hpp"

namespace zolm::azure {

inline constexpr std::string_view kDeadLetterSuffix = "/$DeadLetterQueue";

// The body limit of one peeked dead letter, and the most messages one peek takes.
inline constexpr std::size_t kPeekBodyLimit = 8192;
inline constexpr std::size_t kPeekLimit = 10;

// An operation that succeeds without a value.
using Done = std::monostate;

// "{queue}/$DeadLetterQueue".
std::string dead_letter_entity(std::string_view queue);

// The entity as it goes into a request address: each "/"-separated segment of the queue name
// percent-encoded, a trailing "/$DeadLetterQueue" kept as the broker spells it.
std::string entity_address_path(std::string_view entity);

// A connection to one namespace for a run of requests: one HTTP client (its connection is kept)
// and one token per entity, made at first use and made anew when less than a minute of its
// lifetime is left, so a long run never signs with an expired token.
class ServiceBusClient {
  public:
    ServiceBusClient(ServiceBusConnection connection, services::HttpOptions options = {});

    // Parses the connection string; "Invalid Service Bus connection string" when the host or key
    // is missing or the host is not a plain host name.
    static Result<ServiceBusClient> connect(std::string_view connection_string,
                                            services::HttpOptions options = {});

    const std::string& host() const { return connection_.host; }

    // The clock the tokens' expiry and renewal go by (Unix seconds); the system clock unless a
    // test sets another.
    void set_clock(std::function<std::uint64_t()> now) { clock_ = std::move(now); }

    // Sends the body, unchanged, as one message to the queue, with the default content type or
    // the message headers given (content type, broker and custom properties: resend_headers).
    Result<Done> send(std::string_view queue, std::string_view body,
                      std::vector<services::HttpHeader> headers = {});

    // Removes the entity's head message (destructive read); none when the entity had no message
    // within the broker's 5-second wait.
    Result<std::optional<SbMessage>> receive_delete(std::string_view entity);

    // Locks the entity's head message for the queue's lock duration and hands it out; none when
    // nothing is free within the broker's wait. A locked message is not handed out again.
    Result<std::optional<SbMessage>> peek_lock(std::string_view entity);

    // Deletes a peek-locked message for good.
    Result<Done> complete(const SbMessage& message);

    // Gives up the lock: the message stays where it was and can be handed out again.
    Result<Done> unlock(const SbMessage& message);

  private:
    struct CachedToken {
        std::string text;
        std::uint64_t expiry = 0;
    };

    const std::string& token_for(std::string_view entity);
    std::string address(std::string_view entity, std::string_view tail) const;
    Result<std::string> lock_address(const SbMessage& message) const;
    // The answer's body for an error text, with every secret of this client masked.
    std::string failure_text(const services::HttpResponse& response, bool firewall_text) const;
    Result<Done> settle(const SbMessage& message, const char* method);

    ServiceBusConnection connection_;
    services::HttpClient http_;
    std::unordered_map<std::string, CachedToken> tokens_;
    std::function<std::uint64_t()> clock_ = unix_seconds_now;
};

// Sends one message, writing the "[SB Send]" diagnostic lines to standard error (the key's
// length only, never the key or the token).
Result<Done> sb_send_message(std::string_view connection_string, std::string_view queue,
                             std::string_view body, const services::HttpOptions& options = {});

// Removes up to `max` messages from the entity, one request at a time, stopping early when it is
// empty; the number removed. A failure does not say how many were removed before it.
Result<std::uint64_t> sb_receive_delete_messages(std::string_view connection_string,
                                                 std::string_view entity, std::uint64_t max,
                                                 const services::HttpOptions& options = {});

// One dead-lettered message as a peek saw it.
struct DeadLetterMessage {
    std::string message_id;
    std::string enqueued_time_utc;  // as the broker wrote it
    std::int64_t delivery_count = 0;
    std::string dead_letter_reason;
    std::string dead_letter_error_description;
    std::string body;  // the first 8192 bytes, invalid UTF-8 replaced by U+FFFD

    bool operator==(const DeadLetterMessage&) const = default;
};

// The dead-letter message of one peek-locked answer.
DeadLetterMessage dead_letter_message(const SbMessage& message);

// Shows up to `limit` messages of the queue's dead-letter sub-queue, in broker order, without
// removing them: each is peek-locked so that the next request gets a different one, and all the
// locks are given back at the end so the messages stay free for a clear or requeue right after.
Result<std::vector<DeadLetterMessage>> peek_dead_letters(std::string_view connection_string,
                                                         std::string_view queue,
                                                         std::size_t limit = kPeekLimit,
                                                         const services::HttpOptions& options = {});

}  // namespace zolm::azure
