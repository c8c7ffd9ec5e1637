/*
 * Builds a trie of the needles with fallback links, then reads a text through it byte by byte.
 * Nodes are indices into nodes_, with bytes_ parallel to it; index 0 is the root and, as a child
 * or sibling, also means none. The constructor adds every path before it links fallbacks, since a
 * link may lead into another needle's path. Edges out of the root sit in an array, the others in a
 * hash table.
 */
#include "base/needle_set.hpp"

#include <bit>
#include <utility>

#include "base/text.hpp"

namespace zolm {

namespace {

// No real key equals it: a 32-bit node shifted by 8 bits stays below 2^40.
constexpr std::uint64_t kNoEdge = ~std::uint64_t{0};

std::uint64_t edge_key(std::uint32_t node, unsigned char byte) {
    return (std::uint64_t{node} << 8) | byte;
}

// `mask` is the table's size less one, which works because the size starts at 16 and only doubles.
std::size_t edge_slot(std::uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

}  // namespace

NeedleSet::NeedleSet(const std::vector<Needle>& needles, std::size_t most_nodes)
    : nodes_(1), bytes_(1, 0), edge_keys_(16, kNoEdge), edge_children_(16, 0) {
    // The table grows with the nodes made, not with the needles' length: needles that share their
    // starts share their nodes.
    for (const auto& [bytes, whole, in_words] : needles) {
        std::uint32_t node = 0;
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            const std::uint32_t next = child(node, byte);
            if (next == 0 && nodes_.size() >= most_nodes) {
                *this = NeedleSet({});
                // Set after the assignment, which overwrites this flag too.
                too_large_ = true;
                return;
            }
            node = next != 0 ? next : add_child(node, byte);
        }
        // A start keeps its nodes but gets no mark, so it counts for prefix_at_stop alone; an
        // empty needle is still at the root.
        if (!whole || node == 0) continue;
        if (in_words && bytes.size() <= kLongestWordNeedle) {
            // "ops" sets bit 2. A longer in_words needle takes the other branch and is found
            // anywhere.
            nodes_[node].word_lengths |= std::uint32_t{1} << (bytes.size() - 1);
        } else {
            nodes_[node].longest = nodes_[node].depth;
        }
    }
    // Fallbacks, breadth first: a node's is found from its parent's, which is nearer the root. The
    // root's children fall back to the root.
    std::vector<std::uint32_t> queue;
    queue.reserve(nodes_.size());
    for (std::uint32_t c = nodes_[0].first_child; c != 0; c = nodes_[c].next_sibling)
        queue.push_back(c);
    for (std::size_t at = 0; at < queue.size(); ++at) {
        const std::uint32_t node = queue[at];
        Node& own = nodes_[node];
        // The fallback is complete by now, being nearer the root. A needle of the node's own is
        // longer than any it could inherit, so it stays.
        if (own.longest == 0) own.longest = nodes_[own.fallback].longest;
        own.word_lengths |= nodes_[own.fallback].word_lengths;
        for (std::uint32_t next = own.first_child; next != 0; next = nodes_[next].next_sibling) {
            std::uint32_t fallback = nodes_[node].fallback;
            const unsigned char byte = bytes_[next];
            // With needles "abc" and "bc", node "abc" tries the fallback of "ab", which is "b",
            // and finds its child "bc".
            while (fallback != 0 && child(fallback, byte) == 0)
                fallback = nodes_[fallback].fallback;
            nodes_[next].fallback = child(fallback, byte);
            queue.push_back(next);
        }
    }
}

std::uint32_t NeedleSet::child(std::uint32_t node, unsigned char byte) const {
    if (node == 0) return root_children_[byte];
    const std::uint64_t key = edge_key(node, byte);
    const std::size_t mask = edge_keys_.size() - 1;
    // Ends even for an absent key, because at least half the slots stay empty.
    for (std::size_t slot = edge_slot(key, mask);; slot = (slot + 1) & mask) {
        if (edge_keys_[slot] == key) return edge_children_[slot];
        if (edge_keys_[slot] == kNoEdge) return 0;
    }
}

std::uint32_t NeedleSet::add_child(std::uint32_t node, unsigned char byte) {
    const auto created = static_cast<std::uint32_t>(nodes_.size());
    Node added;
    added.depth = nodes_[node].depth + 1;
    added.next_sibling = nodes_[node].first_child;
    nodes_[node].first_child = created;
    nodes_.push_back(added);
    bytes_.push_back(byte);
    if (node == 0) {
        root_children_[byte] = created;
        return created;
    }
    // At most half full, so a look-up probes a slot or two.
    if (2 * (++edge_count_) > edge_keys_.size()) grow_edges();
    put_edge(edge_key(node, byte), created);
    return created;
}

void NeedleSet::put_edge(std::uint64_t key, std::uint32_t child) {
    const std::size_t mask = edge_keys_.size() - 1;
    std::size_t slot = edge_slot(key, mask);
    while (edge_keys_[slot] != kNoEdge)
        slot = (slot + 1) & mask;
    edge_keys_[slot] = key;
    edge_children_[slot] = child;
}

void NeedleSet::grow_edges() {
    auto keys =
        std::exchange(edge_keys_, std::vector<std::uint64_t>(2 * edge_keys_.size(), kNoEdge));
    auto children =
        std::exchange(edge_children_, std::vector<std::uint32_t>(2 * edge_children_.size(), 0));
    for (std::size_t slot = 0; slot < keys.size(); ++slot) {
        if (keys[slot] != kNoEdge) put_edge(keys[slot], children[slot]);
    }
}

// Each fallback shortens the matched text and each byte lengthens it by one at most, so a whole
// scan takes linear time.
std::uint32_t NeedleSet::step(std::uint32_t node, unsigned char byte) const {
    for (;;) {
        if (const std::uint32_t next = child(node, byte); next != 0) return next;
        if (node == 0) return 0;
        node = nodes_[node].fallback;
    }
}

NeedleSet::Scan NeedleSet::scan(std::string_view text, std::size_t stop) const {
    Scan scan;
    if (empty()) return scan;
    std::uint32_t node = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Taken before the byte at `stop` is read, so the depth covers only the text ahead of it.
        if (i == stop) scan.prefix_at_stop = nodes_[node].depth;
        node = step(node, static_cast<unsigned char>(text[i]));
        std::size_t length = nodes_[node].longest;
        // Of the needles found only in words, the longest that is one here, if longer: at most
        // kLongestWordNeedle lengths to try, so the pass stays linear.
        std::uint32_t words = nodes_[node].word_lengths;
        // Clears the lengths up to `length`: 3 clears bits 0 to 2. At 32 the shift would be
        // undefined, hence the test first.
        words = length >= kLongestWordNeedle ? 0 : words & ~((std::uint32_t{1} << length) - 1);
        if (words != 0 && (i + 1 == text.size() || !is_ascii_alnum(text[i + 1]))) {
            while (words != 0) {
                const auto word = static_cast<std::size_t>(std::bit_width(words));
                words ^= std::uint32_t{1} << (word - 1);
                // The word starts at i + 1 - word, so the byte before it is at i - word: "ops" in
                // "user ops" ends at i = 7, and text[4] is the space.
                if (i + 1 == word || !is_ascii_alnum(text[i - word])) {
                    length = word;
                    break;
                }
            }
        }
        if (length > 0) scan.occurrences.emplace_back(i + 1 - length, i + 1);
    }
    if (stop >= text.size()) scan.prefix_at_stop = nodes_[node].depth;
    return scan;
}

}  // namespace zolm
