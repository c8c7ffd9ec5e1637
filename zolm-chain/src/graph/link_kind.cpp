/*
 * Reads edge labels and writes queue labels through one shared prefix, so
 * link_queue(queue_link_label("q0-a")) gives back "q0-a"; the bare label "queue:" yields an empty
 * name, not nullopt.
 */
#include "graph/link_kind.hpp"

#include "graph/text.hpp"

namespace zolm::chain {

LinkKind link_kind(std::string_view label) {
    if (label.starts_with(kQueueLinkPrefix)) return LinkKind::Queue;
    if (label == kInvokeLinkLabel) return LinkKind::Invoke;
    if (label == kEventGridLinkLabel) return LinkKind::EventGrid;
    return LinkKind::Other;
}

std::optional<std::string_view> link_queue(std::string_view label) {
    if (link_kind(label) != LinkKind::Queue) return std::nullopt;
    return label.substr(kQueueLinkPrefix.size());
}

std::string queue_link_label(std::string_view queue) {
    return concat({kQueueLinkPrefix, queue});
}

}  // namespace zolm::chain
