#pragma once
// Many needles looked for in one pass over a text (Aho–Corasick): the masking of secrets in an
// answer costs the answer's length and the needles' total length, however many needles there are.
// A needle may be given by its start alone, where a text can hold no more of it than that start.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "base/replace_spans.hpp"

namespace zolm {

class NeedleSet {
  public:
    // A needle, or only a start of one (`whole` false): a start is never found as an occurrence,
    // only where a text ends in it (Scan::prefix_at_stop), as the needle it begins would be. A
    // needle `in_words` of kLongestWordNeedle bytes at most is found only as a whole word: where no
    // ASCII letter or digit stands right before or after it (a password "ops" in "user ops" and
    // "\"ops\"", not in "shops").
    struct Needle {
        std::string_view bytes;
        bool whole = true;
        bool in_words = false;
    };
    static constexpr std::size_t kLongestWordNeedle = 32;

    // Empty needles are left out. Past `most_nodes` nodes of the trie the set stops being built
    // and finds nothing (`too_large`): a caller that cannot mask what it was given says so
    // instead, and the cost of many long needles that share little stays bounded.
    explicit NeedleSet(const std::vector<Needle>& needles,
                       std::size_t most_nodes = std::numeric_limits<std::uint32_t>::max());

    bool empty() const { return nodes_.size() == 1; }
    // Whether the needles would have made more than `most_nodes` nodes: the set is left empty.
    bool too_large() const { return too_large_; }

    // One pass over a text.
    struct Scan {
        // Where needles stand: for each place where one ends, the longest that ends there (a
        // shorter one ending there lies inside it), a needle found only in words where it is one.
        // In order of their ends; not merged.
        Spans occurrences;
        // The length of the longest stretch that ends at `stop` and begins a needle, a whole
        // needle included: what the text, were it cut short there, would still hold of one.
        std::size_t prefix_at_stop = 0;
    };
    Scan scan(std::string_view text, std::size_t stop) const;

  private:
    // A node of the trie: the text of the path that leads to it from the root.
    struct Node {
        std::uint32_t fallback = 0;  // the node of its text's longest proper end in the trie
        std::uint32_t depth = 0;     // the length of its text
        std::uint32_t longest = 0;   // the longest needle its text ends in; 0 for none
        // The lengths of the needles found only as whole words that its text ends in: bit n - 1
        // for a length of n bytes.
        std::uint32_t word_lengths = 0;
        std::uint32_t first_child = 0;  // 0 for none (the root is no one's child)
        std::uint32_t next_sibling = 0;
    };

    // The child of `node` by `byte`; 0 for none.
    std::uint32_t child(std::uint32_t node, unsigned char byte) const;
    std::uint32_t add_child(std::uint32_t node, unsigned char byte);
    void put_edge(std::uint64_t key, std::uint32_t child);
    // The edge table twice as large, its edges put in again.
    void grow_edges();
    // The node after reading `byte` in `node`.
    std::uint32_t step(std::uint32_t node, unsigned char byte) const;

    std::vector<Node> nodes_;
    // The root's children by byte, 0 for none: most bytes of a text are read at the root, and
    // this keeps them off the table below.
    std::uint32_t root_children_[256] = {};
    std::vector<unsigned char> bytes_;  // the byte that leads to each node from its parent
    // The edges, (node, byte) to child, in a table of open addressing: one look-up a byte read,
    // with no allocation per node.
    std::vector<std::uint64_t> edge_keys_;
    std::vector<std::uint32_t> edge_children_;
    std::size_t edge_count_ = 0;
    bool too_large_ = false;
};

}  // namespace zolm
