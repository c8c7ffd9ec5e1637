#pragma once
// The maintenance actions of a queue's dead-letter panel, with their texts, and the outcome lines
// of the panel's Service Bus work: plain values, no window needed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.hpp"
#include "services/azure/dead_letter_requeue.hpp"

namespace zolm::features {

enum class QueueAction { PurgeActive, ClearDeadLetters, RequeueDeadLetters };

inline constexpr QueueAction kQueueActions[] = {
    QueueAction::PurgeActive, QueueAction::ClearDeadLetters, QueueAction::RequeueDeadLetters};

struct QueueActionTexts {
    std::string_view button;
    std::string_view title;        // the button's tooltip
    std::string_view label;        // the dialog's title, and the action in the activity log
    std::string_view description;  // the dialog's warning
};

const QueueActionTexts& queue_action_texts(QueueAction action);

// A maintenance action waiting for its confirmation: the queue and the action.
using PendingQueueAction = std::optional<std::pair<std::string, QueueAction>>;

// The outcome line of the last maintenance run.
struct QueueActionResult {
    bool ok = false;
    std::string text;

    bool operator==(const QueueActionResult&) const = default;
};

// The success text of a purge or clear that removed `count` messages.
std::string purge_text(QueueAction action, std::uint64_t count);

// A requeue run as the panel reports it: the number moved on success, the failure (which names
// that number) otherwise, each followed by the possible duplicates when there are any.
Result<std::string> requeue_result(const azure::RequeueOutcome& outcome);

}  // namespace zolm::features
