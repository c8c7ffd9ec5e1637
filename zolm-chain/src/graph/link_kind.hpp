#pragma once
// What kind of link a graph edge is, read from its label: the one reading of the labels the
// graph writes, for every user of an edge or a chain step's "via".

#include <optional>
#include <string>
#include <string_view>

namespace zolm::chain {

// The labels the graph gives the links it finds.
inline constexpr std::string_view kQueueLinkPrefix = "queue:";  // followed by the queue's name
inline constexpr std::string_view kEventGridLinkLabel = "EventGrid";
inline constexpr std::string_view kInvokeLinkLabel = "invoke";

enum class LinkKind { Queue, Invoke, EventGrid, Other };

// "queue:<name>" is a queue link, "invoke" and "EventGrid" (exactly, letter case too) theirs;
// anything else (a hand-written label, a call of a function) is other.
LinkKind link_kind(std::string_view label);

// The queue a queue link passes through; none for a label of any other kind.
std::optional<std::string_view> link_queue(std::string_view label);

// The label of a link through the queue.
std::string queue_link_label(std::string_view queue);

}  // namespace zolm::chain
