#pragma once
// Many needles looked for in one pass over a text (Aho–Corasick): the masking of secrets in an
// answer costs the answer's length and the needles' total length, however many needles there are.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/replace_spans.hpp"

namespace zolm {

class NeedleSet {
  public:
    // Empty needles are left out.
    explicit NeedleSet(const std::vector<std::string>& needles);

    bool empty() const { return nodes_.size() == 1; }

    // Where needles stand in `text`: for each place where one ends, the longest that ends there
    // (a shorter one ending there lies inside it). In order of their ends; not merged.
    Spans occurrences(std::string_view text) const;

    // The length of the longest end of `text` that begins a needle, a whole needle included: what
    // a text cut short inside a needle still holds of it.
    std::size_t prefix_at_end(std::string_view text) const;

  private:
    struct Node {
        std::vector<std::pair<unsigned char, std::uint32_t>> next;  // sorted by byte
        std::uint32_t fallback = 0;  // the longest proper end of this node's text in the set
        std::uint32_t depth = 0;     // the length of this node's text
        std::uint32_t longest = 0;   // the longest needle this node's text ends in; 0 for none
    };

    std::uint32_t child(std::uint32_t node, unsigned char byte) const;
    // The node after reading `byte` in `node`.
    std::uint32_t step(std::uint32_t node, unsigned char byte) const;

    std::vector<Node> nodes_;
};

}  // namespace zolm
