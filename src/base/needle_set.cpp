#include "base/needle_set.hpp"

#include <algorithm>
#include <deque>

namespace zolm {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

}  // namespace

NeedleSet::NeedleSet(const std::vector<std::string>& needles) : nodes_(1) {
    // The trie of the needles; children kept sorted for the look-ups below.
    for (const auto& needle : needles) {
        if (needle.empty()) continue;
        std::uint32_t node = 0;
        for (const char c : needle) {
            const auto byte = static_cast<unsigned char>(c);
            auto& next = nodes_[node].next;
            const auto at = std::lower_bound(next.begin(), next.end(), std::pair{byte, 0u});
            if (at != next.end() && at->first == byte) {
                node = at->second;
                continue;
            }
            const auto created = static_cast<std::uint32_t>(nodes_.size());
            next.insert(at, {byte, created});
            const std::uint32_t depth = nodes_[node].depth + 1;
            nodes_.emplace_back();
            nodes_.back().depth = depth;
            node = created;
        }
        nodes_[node].longest = nodes_[node].depth;
    }
    // Fallbacks, breadth first: a node's is found from its parent's, which is nearer the root.
    std::deque<std::uint32_t> queue;
    for (const auto& [byte, node] : nodes_[0].next)
        queue.push_back(node);
    while (!queue.empty()) {
        const std::uint32_t node = queue.front();
        queue.pop_front();
        if (nodes_[node].longest == 0) {
            nodes_[node].longest = nodes_[nodes_[node].fallback].longest;
        }
        for (const auto& [byte, next] : nodes_[node].next) {
            std::uint32_t fallback = nodes_[node].fallback;
            while (fallback != 0 && child(fallback, byte) == kNone)
                fallback = nodes_[fallback].fallback;
            const std::uint32_t found = child(fallback, byte);
            nodes_[next].fallback = found != kNone && found != next ? found : 0;
            queue.push_back(next);
        }
    }
}

std::uint32_t NeedleSet::child(std::uint32_t node, unsigned char byte) const {
    const auto& next = nodes_[node].next;
    const auto at = std::lower_bound(next.begin(), next.end(), std::pair{byte, 0u});
    return at != next.end() && at->first == byte ? at->second : kNone;
}

std::uint32_t NeedleSet::step(std::uint32_t node, unsigned char byte) const {
    for (;;) {
        if (const std::uint32_t next = child(node, byte); next != kNone) return next;
        if (node == 0) return 0;
        node = nodes_[node].fallback;
    }
}

Spans NeedleSet::occurrences(std::string_view text) const {
    Spans found;
    if (empty()) return found;
    std::uint32_t node = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        node = step(node, static_cast<unsigned char>(text[i]));
        if (const std::size_t length = nodes_[node].longest; length > 0) {
            found.emplace_back(i + 1 - length, i + 1);
        }
    }
    return found;
}

std::size_t NeedleSet::prefix_at_end(std::string_view text) const {
    std::uint32_t node = 0;
    for (const char c : text)
        node = step(node, static_cast<unsigned char>(c));
    return nodes_[node].depth;
}

}  // namespace zolm
