#include "services/azure/dead_letter_requeue.hpp"

#include <map>
#include <set>
#include <utility>

#include <fmt/format.h>

namespace zolm::azure {

namespace {

constexpr std::string_view kHttpError = "HTTP error: ";

// Which message was kept back and why.
std::string describe_kept(const SbMessage& message, std::string_view reason) {
    return message.message_id.empty() ? fmt::format("one without a MessageId: {}", reason)
                                      : fmt::format("message {}: {}", message.message_id, reason);
}

}  // namespace

RequeueOutcome requeue_dead_letters(ServiceBusClient& client, std::string_view queue,
                                    std::uint64_t limit) {
    const std::string dead = dead_letter_entity(queue);
    RequeueOutcome out;
    // The sequence numbers of messages sent in this run whose completion failed: handed out again
    // (their lock lapsed), they are only completed. A message without a sequence number cannot be
    // told apart from another with the same MessageId, so it is always sent.
    std::set<std::int64_t> sent_not_completed;
    // Messages whose properties cannot be sent as they came, by sequence number: they stay in the
    // sub-queue, locked while the run lasts.
    std::map<std::int64_t, SbMessage> kept;
    std::string first_kept_reason;

    for (std::uint64_t pass = 0; pass < limit; ++pass) {
        auto head = client.peek_lock(dead);
        if (!head) {
            out.failure = fmt::format(
                "{} — after requeuing {} message(s); the others are still in the dead-letter "
                "queue.",
                head.error(), out.moved);
            break;
        }
        if (!head.value()) break;  // nothing more to hand out
        const SbMessage message = std::move(*head.value());
        const auto sequence = message.sequence_number;

        if (sequence && sent_not_completed.contains(*sequence)) {
            if (client.complete(message)) {
                sent_not_completed.erase(*sequence);
                --out.possible_duplicates;
            }
            continue;
        }

        auto headers = resend_headers(message);
        if (!headers) {
            // Kept locked until the run ends, so that the next pass gets the next message.
            if (kept.empty()) first_kept_reason = describe_kept(message, headers.error());
            kept.insert_or_assign(sequence.value_or(-1 - static_cast<std::int64_t>(pass)), message);
            continue;
        }
        auto sent = client.send(queue, message.body, std::move(headers).value());
        if (!sent) {
            const auto released = client.unlock(message);
            const std::string& error = sent.error();
            const bool answer_lost = error.starts_with(kHttpError);
            if (answer_lost) {
                // The broker may have taken it before the connection broke.
                ++out.possible_duplicates;
                out.failure = fmt::format(
                    "HTTP error resubmitting message {}: {} — after requeuing {} message(s). It "
                    "is still in the dead-letter queue; its answer was lost, so it may be on the "
                    "queue as well.",
                    out.moved + 1, std::string_view(error).substr(kHttpError.size()), out.moved);
            } else {
                out.failure = fmt::format(
                    "Resubmitting message {} failed ({}) after requeuing {} message(s). It is "
                    "still in the dead-letter queue. Fix the underlying issue before retrying.",
                    out.moved + 1, error, out.moved);
            }
            if (!released)
                *out.failure +=
                    " Its lock could not be given back: it reappears "
                    "when the lock lapses.";
            break;
        }
        ++out.moved;
        if (!client.complete(message)) {
            ++out.possible_duplicates;
            if (sequence) sent_not_completed.insert(*sequence);
        }
    }
    if (!kept.empty()) {
        for (const auto& [number, message] : kept)
            (void)client.unlock(message);  // else the lock lapses by itself
        const std::string text = fmt::format(
            "{} message(s) were not requeued and are still in the dead-letter queue, since "
            "they cannot be sent with all their properties: {}.",
            kept.size(), first_kept_reason);
        out.failure = out.failure ? *out.failure + " " + text
                                  : fmt::format("Requeued {} message(s). {}", out.moved, text);
    }
    return out;
}

RequeueOutcome requeue_dead_letters(std::string_view connection_string, std::string_view queue,
                                    std::uint64_t limit, const services::HttpOptions& options) {
    auto client = ServiceBusClient::connect(connection_string, options);
    if (!client) return RequeueOutcome{0, 0, client.error()};
    return requeue_dead_letters(client.value(), queue, limit);
}

}  // namespace zolm::azure
