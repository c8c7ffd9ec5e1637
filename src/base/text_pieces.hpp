#pragma once
// The short pieces of some texts (every run of one to four bytes in them), to tell in a glance at a
// needle's first bytes how much of it those texts could hold: the start of a needle that stands in
// a text has every piece of it in that text, so a needle whose first byte, or some four bytes of
// it in a row, stand nowhere in the texts stands nowhere past that point. Adding a text costs its
// length; a needle is read up to its first piece found nowhere.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zolm {

class TextPieces {
  public:
    // Sized for texts of about `bytes` bytes of pieces; more only makes pieces found nowhere more
    // often taken for pieces that stand somewhere.
    explicit TextPieces(std::size_t bytes);

    void add(std::string_view text);

    // A length no shorter than the longest start of `needle` that stands in one of the texts, and
    // no longer than the longest text: the start up to there has its first byte, its first two and
    // three bytes, and each four bytes of it in a row, in the texts. Runs of three and four bytes
    // are kept as hashed bits, which may take one found nowhere for one that stands somewhere,
    // never the other way round.
    std::size_t longest_possible_start(std::string_view needle) const;

  private:
    bool has_hashed(std::uint64_t piece) const;

    std::size_t longest_text_ = 0;
    std::bitset<256> bytes_;
    std::vector<std::uint64_t> pairs_;   // a bit for each two bytes
    std::vector<std::uint64_t> hashed_;  // two bits for each run of three or four bytes
    std::size_t hashed_mask_ = 0;
};

}  // namespace zolm
