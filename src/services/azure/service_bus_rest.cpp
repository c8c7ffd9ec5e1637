/*
 * Sends, receives, locks, deletes and releases queue messages through HTTP requests signed with a
 * token. A ServiceBusClient holds the parsed connection, one HTTP client and a token per entity;
 * its operations build an address, take a token from token_for and turn the answer into a value,
 * an empty optional for a 204 or an error text with secrets masked. peek_lock hands out a message
 * that complete or unlock later settles, so the caller must keep that SbMessage until then.
 * sb_receive_delete_messages and peek_dead_letters loop over such a client, while sb_send_message
 * signs and posts by itself and prints its steps to standard error.
 */
#include "services/azure/service_bus_rest.hpp"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/clock.hpp"
#include "base/text.hpp"
#include "base/utf8.hpp"
#include "services/azure/arm.hpp"
#include "services/azure/json_fields.hpp"
#include "services/azure/service_bus_sas.hpp"

namespace zolm::azure {

using services::http_status_text;
using services::HttpClient;
using services::HttpOptions;
using services::HttpRequest;
using services::HttpResponse;

namespace {

constexpr std::string_view kInvalidConnection = "Invalid Service Bus connection string";
constexpr std::string_view kFirewallLong =
    "401 — your IP is not in the Service Bus firewall allowlist. Connect to VPN or add your IP in "
    "the Azure portal (SB namespace → Networking).";
constexpr std::string_view kFirewallShort =
    "401 — your IP is not in the Service Bus firewall allowlist.";
// Shared by both ways of receiving: a DELETE to this address takes the head message away, a POST
// only locks it. The query lets the broker wait up to 5 seconds for a message before it answers
// 204.
constexpr std::string_view kHeadWait = "/messages/head?timeout=5";
// A cached token is made anew when less than this is left of its lifetime.
constexpr std::uint64_t kTokenRenewMargin = 60;
constexpr std::size_t kDiagnosticBodyBytes = 200;

// A host name, with an optional port: nothing that could move the request elsewhere ("/", "@",
// "?", "#", blanks).
bool is_plain_host(std::string_view host) {
    const auto colon = host.find(':');
    // Without a colon the length is npos, which substr cuts to the whole host, so the name check
    // below covers both forms.
    const auto name = host.substr(0, colon);
    if (name.empty()) return false;
    const bool name_ok = std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '-';
    });
    if (!name_ok) return false;
    if (colon == std::string_view::npos) return true;
    // Only the first colon separates the port, so a second one lands in the port text and fails
    // the digit test. A host ending in a bare colon is refused as well.
    const auto port = host.substr(colon + 1);
    return !port.empty() && port.size() <= 5 &&
           std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Both the client and sb_send_message get their connection through here, so a host that fails
// is_plain_host never reaches an address or a signature.
Result<ServiceBusConnection> connection_from(std::string_view connection_string) {
    auto connection = parse_sb_connection_string(connection_string);
    if (!connection) return Error{connection.error()};
    if (!is_plain_host(connection->host)) return Error{std::string(kInvalidConnection)};
    return connection;
}

// The failure of an answer outside 200..299: the fixed firewall text for an empty 401 when the
// operation has one, else the status and the answer's text.
std::string status_failure(const HttpResponse& response, std::string_view firewall_text,
                           const std::vector<std::string>& secrets) {
    const std::string text = to_utf8_lossy(response.body);
    // A 401 that does carry text skips the fixed wording, since the broker's own explanation says
    // more; it is shown with its status like other failures.
    if (response.status == 401 && text.empty() && !firewall_text.empty()) {
        return std::string(firewall_text);
    }
    return fmt::format("SB returned {}: {}", http_status_text(response.status),
                       mask_secrets(text, secrets));
}

bool is_success(int status) {
    return status >= 200 && status <= 299;
}

// The text between double quotes with its line breaks, quotes and control characters escaped,
// so that a diagnostic line stays one line.
std::string escaped_quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<unsigned char>(c));
                } else {
                    out.push_back(c);
                }
        }
    }
    out += "\"";
    return out;
}

// A send of the body with the message headers given; the default content type when they name
// none.
Result<HttpResponse> post_message(HttpClient& http, const std::string& url,
                                  const std::string& token, std::string_view body,
                                  std::vector<services::HttpHeader> headers = {}) {
    // Header names are compared in lower case because HTTP ignores their case; a caller's
    // "content-type" must stop the default from being added as a second one.
    const bool typed = std::any_of(headers.begin(), headers.end(), [](const auto& h) {
        return ascii_lower(h.name) == "content-type";
    });
    if (!typed) headers.insert(headers.begin(), {"Content-Type", std::string(kMessageContentType)});
    // Inserted last at the front, so Authorization comes first, then the content type if it was
    // added here, then the caller's headers in their own order.
    headers.insert(headers.begin(), {"Authorization", token});
    return http.send(HttpRequest{"POST", url, std::move(headers), std::string(body)});
}

}  // namespace

std::string dead_letter_entity(std::string_view queue) {
    return std::string(queue) + std::string(kDeadLetterSuffix);
}

std::string entity_address_path(std::string_view entity) {
    std::string_view suffix;
    // The suffix is taken off before the split and put back unencoded at the end, so its "$" never
    // passes through seg.
    if (entity.ends_with(kDeadLetterSuffix)) {
        suffix = kDeadLetterSuffix;
        entity.remove_suffix(kDeadLetterSuffix.size());
    }
    // Queue names may be hierarchical ("orders/eu"); each level is a segment of its own.
    std::string out;
    std::size_t start = 0;
    while (true) {
        const auto slash = entity.find('/', start);
        // For "orders/eu" the first turn finds the slash at 6 and takes "orders"; the second
        // starts at 7, finds none, and the huge length npos - 7 is cut by substr to the remaining
        // "eu". An empty name still gives one empty segment and ends the loop.
        out += seg(entity.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        out.push_back('/');
        start = slash + 1;
    }
    out += suffix;
    return out;
}

// ---------------------------------------------------------------------------------------------

ServiceBusClient::ServiceBusClient(ServiceBusConnection connection, HttpOptions options)
    : connection_(std::move(connection)), http_(std::move(options)) {}

// Checks only the form of the connection string. A wrong key is not noticed here but shows up as
// an error status from the first operation.
Result<ServiceBusClient> ServiceBusClient::connect(std::string_view connection_string,
                                                   HttpOptions options) {
    auto connection = connection_from(connection_string);
    if (!connection) return Error{connection.error()};
    return ServiceBusClient(std::move(connection).value(), std::move(options));
}

const std::string& ServiceBusClient::token_for(std::string_view entity) {
    // An entity seen for the first time gets an empty entry, which the test below treats like an
    // expired one. The returned reference points into the map; adding tokens for other entities
    // leaves it valid, but a renewal for the same entity overwrites its text.
    auto& cached = tokens_[std::string(entity)];
    const auto now = clock_();
    // With a margin of 60 and an expiry of 1000, the token is still used at 939, since 999 is
    // below 1000, and renewed from 940 on. The margin keeps a token from running out while a
    // request is under way.
    if (cached.text.empty() || now + kTokenRenewMargin >= cached.expiry) {
        auto token = make_sas_token(connection_.host, connection_.key_name, connection_.key, entity,
                                    now + kSasTokenLifetimeSeconds);
        cached = {std::move(token.text), token.expiry};
    }
    return cached.text;
}

// The scheme is fixed to https, so the token in the header travels encrypted. The tail is appended
// as it stands: it must begin with a slash and have its variable parts encoded already, as
// lock_address does.
std::string ServiceBusClient::address(std::string_view entity, std::string_view tail) const {
    return fmt::format("https://{}/{}{}", connection_.host, entity_address_path(entity), tail);
}

Result<std::string> ServiceBusClient::lock_address(const SbMessage& message) const {
    // The broker addresses a locked message by its sequence number (or id) and lock token; the
    // address is built here rather than taken from the answer's Location header, so the token
    // can only ever go to this namespace.
    const std::string id =
        message.sequence_number ? std::to_string(*message.sequence_number) : message.message_id;
    // An empty part would leave a hole in the path and address something other than the locked
    // message, so settle gives up here before any request is made.
    if (message.lock_token.empty() || id.empty()) return Error{"The message holds no lock"};
    return address(message.entity,
                   fmt::format("/messages/{}/{}", seg(id), seg(message.lock_token)));
}

std::string ServiceBusClient::failure_text(const HttpResponse& response, bool firewall_text) const {
    std::vector<std::string> secrets{connection_.key};
    // The tokens of all entities are masked, not just the one used for this request, because the
    // caller does not pass on which entity the answer belongs to.
    for (const auto& [entity, token] : tokens_)
        add_token_secrets(token.text, secrets);
    return status_failure(response, firewall_text ? kFirewallLong : kFirewallShort, secrets);
}

Result<Done> ServiceBusClient::send(std::string_view queue, std::string_view body,
                                    std::vector<services::HttpHeader> headers) {
    const std::string url = address(queue, "/messages");
    auto response = post_message(http_, url, token_for(queue), body, std::move(headers));
    // Two kinds of failure are kept apart: "HTTP error: " means no answer was obtained, so it is
    // unknown whether the broker took the message, while the next line deals with an answer that
    // refuses it.
    if (!response) return Error{fmt::format("HTTP error: {}", response.error())};
    if (!is_success(response->status)) return Error{failure_text(response.value(), true)};
    return Done{};
}

Result<std::optional<SbMessage>> ServiceBusClient::receive_delete(std::string_view entity) {
    auto response = http_.send(
        HttpRequest{"DELETE", address(entity, kHeadWait), {{"Authorization", token_for(entity)}}});
    if (!response) return Error{fmt::format("HTTP error: {}", response.error())};
    // Has to come before the success test: 204 lies within 200..299 and would otherwise be turned
    // into a message that does not exist.
    if (response->status == 204) return std::optional<SbMessage>();
    if (!is_success(response->status)) return Error{failure_text(response.value(), false)};
    return std::optional<SbMessage>(received_message(entity, std::move(response).value()));
}

Result<std::optional<SbMessage>> ServiceBusClient::peek_lock(std::string_view entity) {
    // An empty POST: the client sends "Content-Length: 0" with it.
    auto response = http_.send(
        HttpRequest{"POST", address(entity, kHeadWait), {{"Authorization", token_for(entity)}}});
    if (!response) return Error{fmt::format("HTTP error: {}", response.error())};
    if (response->status == 204) return std::optional<SbMessage>();
    if (!is_success(response->status)) return Error{failure_text(response.value(), true)};
    return std::optional<SbMessage>(received_message(entity, std::move(response).value()));
}

// The common part of complete and unlock, which differ only in the method: DELETE removes the
// locked message, PUT releases it. The address and the token both come from message.entity, so a
// dead letter is settled on its sub-queue and not on the main queue.
Result<Done> ServiceBusClient::settle(const SbMessage& message, const char* method) {
    auto url = lock_address(message);
    if (!url) return Error{url.error()};
    auto response = http_.send(
        HttpRequest{method, url.value(), {{"Authorization", token_for(message.entity)}}});
    if (!response) return Error{fmt::format("HTTP error: {}", response.error())};
    if (!is_success(response->status)) return Error{failure_text(response.value(), true)};
    return Done{};
}

Result<Done> ServiceBusClient::complete(const SbMessage& message) {
    return settle(message, "DELETE");
}

Result<Done> ServiceBusClient::unlock(const SbMessage& message) {
    return settle(message, "PUT");
}

// ---------------------------------------------------------------------------------------------

Result<Done> sb_send_message(std::string_view connection_string, std::string_view queue,
                             std::string_view body, const HttpOptions& options) {
    auto connection = connection_from(connection_string);
    if (!connection) {
        // Only the key's length may be shown, never the key; nor a refused host, which may hold
        // the key when a separator is missing.
        const auto parts = split_sb_connection_string(connection_string);
        // An empty host is reported as a missing endpoint, a plain one as present; in the latter
        // case the fault lies in another part, which the key name and key length help to find.
        const std::string_view endpoint = parts.host.empty()          ? "endpoint=true"
                                          : is_plain_host(parts.host) ? "endpoint=false"
                                                                      : "endpoint host refused";
        return Error{fmt::format("Invalid connection string ({}, key_name={}, key_len={})",
                                 endpoint, parts.key_name, parts.key.size())};
    }
    const auto& c = connection.value();
    fmt::print(stderr, "[SB Send] endpoint='{}' key_name='{}' key_len={}\n", c.host, c.key_name,
               c.key.size());

    const std::string url =
        fmt::format("https://{}/{}/messages", c.host, entity_address_path(queue));
    const SasToken token = make_sas_token(c.host, c.key_name, c.key, queue,
                                          unix_seconds_now() + kSasTokenLifetimeSeconds);
    fmt::print(stderr, "[SB Send] url: {}\n", url);
    fmt::print(stderr, "[SB Send] resource_uri: {}\n", token.resource_uri);
    // The signed text holds a line break between address and expiry; escaping shows it as \n and
    // keeps the output on one line.
    fmt::print(stderr, "[SB Send] to_sign: {}\n", escaped_quoted(token.string_to_sign));

    HttpClient http(options);
    auto response = post_message(http, url, token.text, body);
    if (!response) return Error{fmt::format("HTTP error: {}", response.error())};

    std::vector<std::string> secrets{c.key};
    add_token_secrets(token.text, secrets);
    // Masking comes before the cut to 200 bytes below. The other way round, a secret lying across
    // the cut would be shortened, no longer match and be printed in part.
    const std::string text = mask_secrets(to_utf8_lossy(response->body), secrets);
    fmt::print(stderr, "[SB Send] response: {} {}\n", http_status_text(response->status),
               utf8_prefix(text, kDiagnosticBodyBytes));

    if (is_success(response->status)) return Done{};
    return Error{status_failure(response.value(), kFirewallLong, secrets)};
}

Result<std::uint64_t> sb_receive_delete_messages(std::string_view connection_string,
                                                 std::string_view entity, std::uint64_t max,
                                                 const HttpOptions& options) {
    auto client = ServiceBusClient::connect(connection_string, options);
    if (!client) return Error{client.error()};
    std::uint64_t deleted = 0;
    // A max of 0 makes no request and gives 0. An empty entity ends the loop on its first 204, so
    // a large max costs no more than one wait beyond the last message.
    for (std::uint64_t request = 0; request < max; ++request) {
        auto message = client->receive_delete(entity);
        if (!message) return Error{message.error()};
        if (!message.value()) break;
        ++deleted;
    }
    return deleted;
}

DeadLetterMessage dead_letter_message(const SbMessage& message) {
    const auto properties = broker_properties(message.broker_properties);
    DeadLetterMessage out;
    out.message_id = json_text_at(properties, {"MessageId"});
    out.enqueued_time_utc = json_text_at(properties, {"EnqueuedTimeUtc"});
    // A missing count becomes 0, so a reader of the result cannot tell it from a real 0.
    out.delivery_count = json_int64_at(properties, {"DeliveryCount"}).value_or(0);
    out.dead_letter_reason = message.dead_letter_reason;
    out.dead_letter_error_description = message.dead_letter_error_description;
    out.body = to_utf8_lossy_prefix(message.body, kPeekBodyLimit);
    return out;
}

Result<std::vector<DeadLetterMessage>> peek_dead_letters(std::string_view connection_string,
                                                         std::string_view queue, std::size_t limit,
                                                         const HttpOptions& options) {
    auto client = ServiceBusClient::connect(connection_string, options);
    if (!client) return Error{client.error()};
    const std::string entity = dead_letter_entity(queue);

    std::vector<SbMessage> locked;
    std::optional<std::string> failure;
    while (locked.size() < limit) {
        auto message = client->peek_lock(entity);
        if (!message) {
            // A failure is only noted here, not returned, because the messages locked so far still
            // have to be released below.
            failure = message.error();
            break;
        }
        if (!message.value()) break;
        locked.push_back(std::move(*message.value()));
    }
    // Held locks would hide these messages from a clear or requeue for the lock duration; giving
    // them back is best effort, since a lock that cannot be released lapses by itself.
    for (const auto& message : locked) {
        const auto released = client->unlock(message);
        // With the broker out of reach, the remaining locks are left to lapse rather than each
        // waiting for the time-out.
        if (!released && released.error().starts_with("HTTP error: ")) break;
    }
    // Once the locks are handled, an error found while peeking wins over the messages already
    // collected: the caller gets all that were asked for or found, or none.
    if (failure) return Error{std::move(*failure)};

    std::vector<DeadLetterMessage> messages;
    messages.reserve(locked.size());
    for (const auto& message : locked)
        messages.push_back(dead_letter_message(message));
    return messages;
}

}  // namespace zolm::azure
