/*
 * Supplies the fixed wording of the three queue maintenance actions and turns their outcomes into
 * one line of text. It keeps no state beyond constant tables, so the panel and its background
 * tasks can both draw on it.
 */
#include "features/chain_detail/queue_actions.hpp"

#include <fmt/format.h>

namespace zolm::features {

// The tables are static, so the returned reference stays valid after the call. The switch has no
// default; an action without a case of its own would get the requeue texts.
const QueueActionTexts& queue_action_texts(QueueAction action) {
    static const QueueActionTexts kPurge{
        "Purge active", "Permanently delete all active messages on this queue",
        "Purge active queue",
        "This permanently deletes every currently-visible active message on this queue. It "
        "cannot be undone."};
    static const QueueActionTexts kClear{
        "Clear DLQ", "Permanently delete all dead-lettered messages on this queue",
        "Clear all dead-letters",
        "This permanently deletes every message in this queue's dead-letter sub-queue. It cannot "
        "be undone."};
    static const QueueActionTexts kRequeue{
        "Requeue DLQ → main", "Move dead-lettered messages back onto the main queue",
        "Requeue dead-letters to main queue",
        "This moves dead-lettered messages back onto the main queue for reprocessing — if "
        "whatever originally dead-lettered them is still broken, they'll likely dead-letter "
        "again."};
    switch (action) {
        case QueueAction::PurgeActive:
            return kPurge;
        case QueueAction::ClearDeadLetters:
            return kClear;
        case QueueAction::RequeueDeadLetters:
            break;
    }
    return kRequeue;
}

// Meant for the two deleting actions: whatever is not PurgeActive is worded as a dead-letter
// clear.
std::string purge_text(QueueAction action, std::uint64_t count) {
    return action == QueueAction::PurgeActive
               ? fmt::format("Purged {} active message(s)", count)
               : fmt::format("Cleared {} dead-letter message(s)", count);
}

Result<std::string> requeue_result(const azure::RequeueOutcome& outcome) {
    std::string duplicates;
    if (outcome.possible_duplicates > 0) {
        duplicates = fmt::format(
            " {} requeued message(s) may also still be in the dead-letter queue (removing them "
            "there failed); check before requeuing again.",
            outcome.possible_duplicates);
    }
    // The duplicates text brings its own leading space. With 5 moved and 2 possible duplicates,
    // success reads "Requeued 5 message(s) to the main queue. 2 requeued message(s) may also ...".
    if (outcome.failure) return Error{*outcome.failure + duplicates};
    std::string text = fmt::format("Requeued {} message(s) to the main queue", outcome.moved);
    if (!duplicates.empty()) text += "." + duplicates;
    return text;
}

}  // namespace zolm::features
